/*
 * Turns an Espanso YAML match file into phrase records, all under the one category given. The text
 * must be valid UTF-8 after any byte order mark, and valid YAML. An empty document, or one without
 * matches, gives no records, while a malformed structure stops the read with a Refusal naming the
 * match and its line. Entries that use features a plain phrase cannot hold go to skipped instead.
 * Each trigger of an accepted entry becomes its own record, sharing that entry's replace text.
 */
#include "tools/library/espanso_reader.h"

#include "store/text/utf8.h"
#include "store/text/windows_1252.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <array>

namespace brevicor::library {

namespace {

std::string LineOf(const YAML::Node& node) {
    // YAML marks count lines from zero, hence the +1.
    return "line " + std::to_string(node.Mark().line + 1);
}

// Why an entry cannot become a plain phrase, or nothing when it can.
std::string ReasonToSkip(const YAML::Node& match) {
    // Only the presence of a key is tested, and the first key in table order decides the reason;
    // form and form_fields give the same one.
    static constexpr std::array<std::pair<const char*, const char*>, 7> kKeys = {{
        {"vars", "it uses variables"},
        {"form", "it uses a form"},
        {"form_fields", "it uses a form"},
        {"image_path", "it inserts an image"},
        {"markdown", "its text is rich text (markdown)"},
        {"html", "its text is rich text (html)"},
        {"regex", "its trigger is a regular expression"},
    }};
    for (const auto& [key, reason] : kKeys) {
        if (match[key]) {
            return reason;
        }
    }
    const YAML::Node replace = match["replace"];
    if (replace && replace.IsScalar()) {
        const std::string& text = replace.Scalar();
        const auto open = text.find("{{");
        // A replace text with "{{" and a later "}}" counts as using variables: "Hi {{name}}" is
        // skipped, "a {{ b" is kept.
        if (open != std::string::npos && text.find("}}", open) != std::string::npos) {
            return "it uses variables";
        }
    }
    return {};
}

} // namespace

bool EspansoSupported() {
    // Always true here, so the import's Espanso check never refuses.
    return true;
}

RecordsRead ReadEspanso(std::string_view file, const std::string& category) {
    RecordsRead result;
    const std::string_view text = text::WithoutByteOrderMark(file);
    if (const auto bad = text::FindInvalidUtf8(text)) {
        const auto line =
            1 + std::count(text.begin(), text.begin() + static_cast<long>(*bad), '\n');
        result.refusal = Refusal{"line " + std::to_string(line), "", "the file is not valid UTF-8"};
        return result;
    }
    YAML::Node root;
    try {
        root = YAML::Load(std::string(text));
    } catch (const YAML::Exception& e) {
        result.refusal = Refusal{"line " + std::to_string(e.mark.line + 1), "",
                                 "the file is not valid YAML: " + e.msg};
        return result;
    }
    if (root.IsNull()) {
        return result; // an empty file holds no matches
    }
    if (!root.IsMap()) {
        result.refusal = Refusal{LineOf(root), "",
                                 "not a match file: it must be a mapping with "
                                 "a list of matches"};
        return result;
    }
    const YAML::Node matches = root["matches"];
    if (!matches || matches.IsNull()) {
        return result; // a file of global variables or imports only
    }
    if (!matches.IsSequence()) {
        result.refusal = Refusal{LineOf(matches), "matches", "must be a list of matches"};
        return result;
    }
    std::size_t number = 0;
    // Entries are numbered from 1 in list order, skipped ones included, so numbers match the file.
    for (const YAML::Node& match : matches) {
        ++number;
        const std::string where = "match " + std::to_string(number) + " (" + LineOf(match) + ")";
        if (!match.IsMap()) {
            result.refusal = Refusal{where, "",
                                     "a match must be a mapping with a trigger and a "
                                     "replace text"};
            return result;
        }
        if (const std::string reason = ReasonToSkip(match); !reason.empty()) {
            result.skipped.push_back(where + ": skipped, " + reason);
            continue;
        }
        std::vector<std::string> triggers;
        // trigger and triggers may both be present; their texts are combined, trigger first.
        if (const YAML::Node trigger = match["trigger"]) {
            if (!trigger.IsScalar()) {
                result.refusal = Refusal{where, "trigger", "must be text"};
                return result;
            }
            triggers.push_back(trigger.Scalar());
        }
        if (const YAML::Node list = match["triggers"]) {
            if (!list.IsSequence()) {
                result.refusal = Refusal{where, "triggers", "must be a list of texts"};
                return result;
            }
            for (const YAML::Node& trigger : list) {
                if (!trigger.IsScalar()) {
                    result.refusal = Refusal{where, "triggers", "must be a list of texts"};
                    return result;
                }
                triggers.push_back(trigger.Scalar());
            }
        }
        // An entry with neither trigger nor triggers is refused.
        if (triggers.empty()) {
            result.refusal = Refusal{where, "trigger", "missing"};
            return result;
        }
        const YAML::Node replace = match["replace"];
        if (!replace || !replace.IsScalar()) {
            result.refusal = Refusal{where, "replace", replace ? "must be text" : "missing"};
            return result;
        }
        // A trigger repeated in the list gives repeated records; the import plan deals with such
        // duplicates.
        for (const std::string& trigger : triggers) {
            result.records.push_back(
                PhraseRecord{category, trigger, replace.Scalar(), where, "trigger", "replace"});
        }
    }
    return result;
}

} // namespace brevicor::library
