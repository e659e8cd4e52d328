/*
 * Drives modal dialogs from inside their own message loops and reads back what they show. A
 * Scenario keeps an ordered list of steps and a cursor. Run hands a ModalProbe a callback that
 * tries the current step and reports whether every step has finished, and then calls the trigger
 * that opens the first dialog. OnDialog and AnswerBox build steps that wait for a window by its
 * caption. The input helpers post or send the messages a control itself would produce. Row helpers
 * read and write the phrase table through SQL.
 */
#include "dialog_driver.h"

#include "framework/message_box.h"
#include "store/text/sql_literal.h"
#include "tests/wine/support/library_sql.h"
#include "tests/wine/support/modal_probe.h"

#include <gtest/gtest.h>

namespace brevicor::testing {

namespace {

constexpr int kBoxIconId = 0x0440; // the message box's icon control (stc1)
constexpr int kBoxTextId = 0xFFFF; // the message box's text control

struct CaptionSearch {
    const std::string* caption;
    HWND found;
};

// Stops the enumeration at the first visible dialog-class window whose caption matches exactly,
// byte for byte. A caption longer than 255 characters is cut short and so can never match.
BOOL CALLBACK FindByCaption(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<CaptionSearch*>(param);
    char cls[16] = {};
    char text[256] = {};
    GetClassNameA(window, cls, sizeof(cls));
    GetWindowTextA(window, text, sizeof(text));
    if (IsWindowVisible(window) && lstrcmpA(cls, "#32770") == 0 && *search->caption == text) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// LoadIconA with a null instance returns the shared handle of a system icon, so it equals the
// handle the box shows. Zero is returned when no icon is shown or none of the three kinds matches.
UINT IconKind(HWND box) {
    auto shown = reinterpret_cast<HICON>(SendDlgItemMessageA(box, kBoxIconId, STM_GETICON, 0, 0));
    const struct {
        LPCSTR resource;
        UINT kind;
    } kinds[] = {{IDI_WARNING, MB_ICONWARNING},
                 {IDI_INFORMATION, MB_ICONINFORMATION},
                 {IDI_QUESTION, MB_ICONQUESTION}};
    for (const auto& k : kinds) {
        if (shown != nullptr && shown == LoadIconA(nullptr, k.resource)) {
            return k.kind;
        }
    }
    return 0;
}

} // namespace

Scenario& Scenario::Then(Step step) {
    m_steps.push_back(std::move(step));
    return *this;
}

void Scenario::Run(const std::function<void()>& trigger) {
    ModalProbe probe([this] {
        // At most one step advances per call, and a step that returns false is simply tried again
        // on the next call.
        if (m_next < m_steps.size() && m_steps[m_next]()) {
            ++m_next;
        }
        return m_next == m_steps.size();
    });
    trigger();
    // Read after the trigger returns, which is when the last dialog has closed or the probe gave
    // up.
    m_timedOut = probe.TimedOut();
}

HWND FindDialog(const std::string& caption) {
    CaptionSearch search{&caption, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), &FindByCaption, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

Step OnDialog(const std::string& caption, std::function<void(HWND)> act) {
    return [caption, act = std::move(act)] {
        HWND dialog = FindDialog(caption);
        // A disabled dialog has a modal box over it, so the step waits until that box is gone.
        if (dialog == nullptr || !IsWindowEnabled(dialog)) {
            return false;
        }
        // Runs only once, because the step returns true and the scenario then moves on to the next
        // step.
        act(dialog);
        return true;
    };
}

Step AnswerBox(BoxSeen& seen, int button) {
    // The BoxSeen is captured by reference, so it must outlive the scenario's run.
    return [&seen, button] {
        HWND box = FindDialog(ApplicationName());
        if (box == nullptr) {
            return false;
        }
        seen.shown = true;
        seen.text = Text(box, kBoxTextId);
        seen.icon = IconKind(box);
        // MB_YESNO only when both Yes and No exist; any other set of buttons is reported as MB_OK.
        seen.buttons = GetDlgItem(box, IDYES) != nullptr && GetDlgItem(box, IDNO) != nullptr
                           ? MB_YESNO
                           : MB_OK;
        // Posted, not sent, so the box closes in its own loop after this step returns.
        PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
        return true;
    };
}

void Click(HWND dialog, int id) {
    PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

void Type(HWND dialog, int id, const std::string& text) {
    SetDlgItemTextA(dialog, id, text.c_str());
}

void Choose(HWND dialog, int comboId, int index) {
    HWND combo = GetDlgItem(dialog, comboId);
    // CB_SETCURSEL does not notify the parent, so the change notification is posted by hand.
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // What the combo box tells its dialog when the user picks an item.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
}

void PressEnterIn(HWND dialog, int id) {
    SetFocus(GetDlgItem(dialog, id));
    PostMessageA(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
}

std::string Text(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    // One extra byte for the terminator. For "abc" the length is 3, the buffer is 4, 3 characters
    // are copied and the result is "abc".
    std::string text(static_cast<size_t>(GetWindowTextLengthA(control)) + 1, '\0');
    int copied = GetWindowTextA(control, text.data(), static_cast<int>(text.size()));
    // A failed read or an empty control gives an empty string.
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return text;
}

std::vector<std::string> Items(HWND dialog, int comboId) {
    std::vector<std::string> items;
    int count = static_cast<int>(SendDlgItemMessageA(dialog, comboId, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[512] = {};
        SendDlgItemMessageA(dialog, comboId, CB_GETLBTEXT, static_cast<WPARAM>(i),
                            reinterpret_cast<LPARAM>(text));
        items.emplace_back(text);
    }
    return items;
}

std::string Selected(HWND dialog, int comboId) {
    auto index = SendDlgItemMessageA(dialog, comboId, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL returns CB_ERR, which is -1, when nothing is selected.
    if (index < 0) {
        return "(none)";
    }
    return Items(dialog, comboId).at(static_cast<size_t>(index));
}

// Used by gtest in failure messages. A 100-byte content prints its first 40 bytes followed by "...
// (100 bytes)".
void PrintTo(const Row& row, std::ostream* out) {
    std::string content =
        row.content.size() > 40
            ? row.content.substr(0, 40) + "... (" + std::to_string(row.content.size()) + " bytes)"
            : row.content;
    *out << "{" << row.category << " | " << row.code.substr(0, 40)
         << (row.code.size() > 40 ? "... (" + std::to_string(row.code.size()) + " bytes)" : "")
         << " | " << content << "}";
}

std::vector<Row> LibraryRows() {
    std::vector<Row> rows;
    for (const LibraryRow& row :
         QueryLibrary("SELECT category, code, content FROM phrase ORDER BY PhraseID", 3)) {
        // NULL columns become empty strings, so a NULL and an empty value compare as equal rows.
        rows.push_back({row[0].value_or(""), row[1].value_or(""), row[2].value_or("")});
    }
    return rows;
}

void InsertRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        ExecLibrarySql("INSERT INTO phrase (category, code, content) VALUES (" +
                       text::SqlLiteral(row.category) + ", " + text::SqlLiteral(row.code) + ", " +
                       text::SqlLiteral(row.content) + ")");
    }
}

} // namespace brevicor::testing
