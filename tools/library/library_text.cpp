/*
 * Converts phrases between the UTF-8 records that imports and exports handle and the Windows-1252
 * bytes the library stores. StoredFromRecord narrows the three fields and encodes the content's
 * apostrophes. It then checks the shortcut and each field's byte limit, and returns the first
 * refusal it finds. RecordFromStored undoes the encoding.
 */
#include "tools/library/library_text.h"

#include "store/sql_text.h"
#include "store/text/windows_1252.h"

#include <optional>

namespace brevicor::library {

bool IsCategoryRow(const StoredPhrase& phrase) {
    return phrase.code.empty() && phrase.content.empty() && !phrase.category.empty();
}

namespace {

// Converts one field; the refusal names the record and the field.
std::optional<Refusal> Narrow(const PhraseRecord& record, const char* field,
                              const std::string& utf8, std::string& bytes) {
    // Line breaks are made CR LF before narrowing, and any problem text reported by the conversion
    // becomes the refusal's reason.
    text::Narrowed narrowed = text::Windows1252FromUtf8(text::CrLfLineBreaks(utf8));
    if (!narrowed.problem.empty()) {
        return Refusal{record.where, field, "the text " + narrowed.problem};
    }
    bytes = std::move(narrowed.bytes);
    return std::nullopt;
}

std::optional<Refusal> OverLimit(const PhraseRecord& record, const char* field,
                                 const std::string& bytes, std::size_t limit, const char* what,
                                 const char* note = "") {
    // A value exactly at the limit passes, and the refusal's reason quotes both sizes.
    if (bytes.size() <= limit) {
        return std::nullopt;
    }
    return Refusal{record.where, field,
                   std::string(what) + " is " + std::to_string(bytes.size()) +
                       " bytes as stored, more than the " + std::to_string(limit) +
                       " the library holds" + note};
}

} // namespace

std::variant<StoredPhrase, Refusal> StoredFromRecord(const PhraseRecord& record) {
    StoredPhrase phrase;
    std::string content;
    if (auto refusal = Narrow(record, "category", record.category, phrase.category)) {
        return *refusal;
    }
    if (auto refusal = Narrow(record, record.codeField, record.code, phrase.code)) {
        return *refusal;
    }
    if (auto refusal = Narrow(record, record.contentField, record.content, content)) {
        return *refusal;
    }
    // Limits are checked after EncodeApostrophes, so a content of 10 bytes with two apostrophes
    // counts as 12.
    phrase.content = EncodeApostrophes(content);
    // An empty shortcut is accepted only for a category row, which also needs empty content and a
    // non-empty category; otherwise the refusal names the record's code field.
    if (phrase.code.empty() && !IsCategoryRow(phrase)) {
        return Refusal{record.where, record.codeField, "the shortcut is empty"};
    }
    if (auto refusal =
            OverLimit(record, "category", phrase.category, text::kNameMaxBytes, "the category")) {
        return *refusal;
    }
    if (auto refusal =
            OverLimit(record, record.codeField, phrase.code, text::kNameMaxBytes, "the shortcut")) {
        return *refusal;
    }
    // Counted as stored, an apostrophe taking two bytes: the program reads no more than this,
    // and a longer text would be delivered cut.
    if (auto refusal =
            OverLimit(record, record.contentField, phrase.content, text::kContentMaxBytes,
                      "the text", " (an apostrophe is stored as two bytes)")) {
        return *refusal;
    }
    return phrase;
}

PhraseRecord RecordFromStored(const StoredPhrase& phrase) {
    PhraseRecord record;
    record.category = text::Utf8FromWindows1252(phrase.category);
    record.code = text::Utf8FromWindows1252(phrase.code);
    // Marker pairs are turned back into apostrophes while the text is still Windows-1252, before
    // it is converted to UTF-8.
    record.content = text::Utf8FromWindows1252(DecodeApostrophes(phrase.content));
    return record;
}

} // namespace brevicor::library
