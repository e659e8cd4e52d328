/*
 * Runs the settings dialog with the stored settings and the hotkey's state, checks each key
 * entered through RefusalFor, then saves the choice and registers its hotkey.
 */
#include "app/settings_command.h"

#include "app/keyboard_entry.h"
#include "app/settings_store.h"
#include "dialogs/settings_dialog.h"
#include "framework/message_box.h"
#include "framework/system_error.h"

#include <string>

namespace brevicor {

namespace {

// Empty text for a value IsUsableHotkey accepts; otherwise the advice, for example for a plain
// letter without Ctrl or Alt.
std::string RefusalFor(WORD controlValue) {
    if (IsUsableHotkey(FromHotkeyControlValue(controlValue))) {
        return {};
    }
    return "Please choose a key together with Ctrl or Alt (a function key may stand alone), "
           "or press Backspace for None.";
}

} // namespace

const char* HotkeyStatusText(bool none, bool active) {
    if (none) {
        return "No hotkey: the phrase menu opens from the tray icon.";
    }
    return active ? "The hotkey is active."
                  : "The hotkey is not active: another program is using it. Choose another key.";
}

void RunSettingsDialog() {
    Settings stored = LoadSettings();
    KeyboardEntry& entry = KeyboardEntry::Instance();
    // The hotkey counts as active only when the key registered now is the stored one.
    bool active = entry.HotkeyActive() && entry.CurrentHotkey() == stored.hotkey;

    SettingsChoice choice{ToHotkeyControlValue(stored.hotkey), stored.pasteIntoPreviousWindow,
                          stored.keepPhraseOnClipboard};
    CSettingsDlg dialog(choice, HotkeyStatusText(stored.hotkey.IsNone(), active), &RefusalFor);
    // Cancel changes neither the stored settings nor the registered hotkey.
    if (dialog.DoModal() != IDOK) {
        return;
    }
    Settings chosen;
    chosen.hotkey = FromHotkeyControlValue(dialog.Choice().hotkey);
    // The hotkey control has no Windows key: a stored key with it is kept while it is shown
    // unchanged.
    if (ToHotkeyControlValue(stored.hotkey) == dialog.Choice().hotkey) {
        chosen.hotkey = stored.hotkey;
    }
    chosen.pasteIntoPreviousWindow = dialog.Choice().paste;
    chosen.keepPhraseOnClipboard = dialog.Choice().keep;
    if (LONG error = ERROR_SUCCESS; !SaveSettings(chosen, &error)) {
        AppMessageBox("Brevicor could not save its settings; they apply until it ends.\n\n" +
                      SystemErrorText(static_cast<DWORD>(error)));
    }
    // Applied even when saving failed, so the choice holds until the program ends, as the message
    // says.
    entry.Apply(chosen.hotkey);
}

} // namespace brevicor
