/*
 * Decides, before anything is written, what an import will do with each incoming phrase, given the
 * library's rows and the duplicate rule. Phrases are matched by a key made of the folded category
 * and shortcut. A Holder per key gathers the library's row ids and texts and remembers any insert
 * or replace already planned for it, so later records of the same file are judged against earlier
 * ones. The result is the planned inserts and replaces, the counts and a report line per skipped,
 * replaced or renamed record, or else a refusal that abandons the plan.
 */
#include "tools/library/import_plan.h"

#include "store/text/windows_1252.h"

#include <unordered_map>
#include <unordered_set>

namespace brevicor::library {

namespace {

// The library's phrases (and those planned so far) under one folded category and shortcut.
struct Holder {
    std::vector<std::int32_t> ids;
    // These point into the existing rows and stay valid only during the PlanImport call.
    std::vector<const std::string*> contents;
    // An index into plan.inserts.
    std::optional<std::size_t> insert;  // a record of this file planned as a new row
    // An index into plan.replaces.
    std::optional<std::size_t> replace; // the planned new text of the library's rows
};

std::string Key(const StoredPhrase& phrase) {
    // A NUL between the two folded parts keeps category and shortcut apart within one map key.
    return text::FoldedKey(phrase.category) + '\0' + text::FoldedKey(phrase.code);
}

std::string Named(const StoredPhrase& phrase) {
    return text::QuotedUtf8(phrase.category) + " / " + text::QuotedUtf8(phrase.code);
}

} // namespace

ImportPlan PlanImport(const std::vector<LibraryRow>& existing,
                      const std::vector<IncomingPhrase>& incoming, DuplicateRule rule) {
    ImportPlan plan;
    std::unordered_set<std::string> categories;
    std::unordered_map<std::string, Holder> holders;
    for (const LibraryRow& row : existing) {
        categories.insert(text::FoldedKey(row.phrase.category));
        // A row with an empty shortcut adds only its category, never a holder.
        if (!row.phrase.code.empty()) {
            Holder& holder = holders[Key(row.phrase)];
            holder.ids.push_back(row.id);
            holder.contents.push_back(&row.phrase.content);
        }
    }

    const auto add = [&](const StoredPhrase& phrase, const std::string& where) {
        categories.insert(text::FoldedKey(phrase.category));
        if (!phrase.code.empty()) {
            // The index is taken before push_back, so it points at the insert about to be added.
            holders[Key(phrase)].insert = plan.inserts.size();
        }
        plan.inserts.push_back(PlannedInsert{phrase, where});
        ++plan.imported;
    };

    for (const IncomingPhrase& record : incoming) {
        const StoredPhrase& phrase = record.phrase;
        if (IsCategoryRow(phrase)) {
            // A category row is skipped when its category is already known, whether from the
            // library or from an earlier record.
            if (categories.count(text::FoldedKey(phrase.category)) != 0) {
                ++plan.skipped;
                plan.report.push_back(record.where + ": category " +
                                      text::QuotedUtf8(phrase.category) +
                                      " is already there: its category row skipped");
            } else {
                add(phrase, record.where);
            }
            continue;
        }
        const auto found = holders.find(Key(phrase));
        if (found == holders.end()) {
            add(phrase, record.where);
            continue;
        }
        Holder& holder = found->second;
        // A holder without ids was created only by this file's own records.
        const char* place = holder.ids.empty() ? "earlier in the file" : "in the library";
        switch (rule) {
        case DuplicateRule::Skip:
            ++plan.skipped;
            plan.report.push_back(record.where + ": " + Named(phrase) + " is already " + place +
                                  ": skipped");
            break;
        case DuplicateRule::Replace: {
            bool same = true;
            // The new text is compared with the latest planned one. Against library rows alone, it
            // counts as the same only if every row under the key already has it.
            if (holder.replace) {
                same = plan.replaces[*holder.replace].content == phrase.content;
            } else if (holder.insert) {
                same = plan.inserts[*holder.insert].phrase.content == phrase.content;
            } else {
                for (const std::string* content : holder.contents) {
                    same = same && *content == phrase.content;
                }
            }
            if (same) {
                ++plan.skipped;
                plan.report.push_back(record.where + ": " + Named(phrase) + " is already " + place +
                                      " with this text: skipped");
                break;
            }
            // Updating a planned insert still counts as a replace. If x comes with text A, then
            // with B, and is not in the library, the counts are imported 1 and replaced 1, with
            // one insert holding B.
            if (holder.replace) {
                plan.replaces[*holder.replace].content = phrase.content;
            } else if (holder.insert) {
                plan.inserts[*holder.insert].phrase.content = phrase.content;
            } else {
                holder.replace = plan.replaces.size();
                plan.replaces.push_back(PlannedReplace{holder.ids, phrase.content, record.where});
            }
            ++plan.replaced;
            plan.report.push_back(record.where + ": " + Named(phrase) + " " + place +
                                  ": text replaced");
            break;
        }
        case DuplicateRule::KeepBoth:
            // Each try starts from a fresh copy of the phrase. If sig is held, it becomes "sig
            // (2)"; a further copy becomes "sig (3)", because add registered "sig (2)".
            for (std::size_t n = 2;; ++n) {
                StoredPhrase renamed = phrase;
                renamed.code += " (" + std::to_string(n) + ")";
                // The limit is in bytes, so a long shortcut with a suffix can refuse the whole
                // plan.
                if (renamed.code.size() > text::kNameMaxBytes) {
                    plan.refusal =
                        Refusal{record.where, record.codeField,
                                "to keep both, the shortcut would become " +
                                    text::QuotedUtf8(renamed.code) + ", " +
                                    std::to_string(renamed.code.size()) + " bytes, more than the " +
                                    std::to_string(text::kNameMaxBytes) + " the library holds"};
                    return plan;
                }
                if (holders.count(Key(renamed)) == 0) {
                    plan.report.push_back(record.where + ": " + Named(phrase) + " is already " +
                                          place + ": added as " + text::QuotedUtf8(renamed.code));
                    add(renamed, record.where);
                    break;
                }
            }
            break;
        }
    }
    return plan;
}

} // namespace brevicor::library
