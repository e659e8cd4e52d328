#pragma once

// The clipboard as another program sees it: read, waited for and filled by a test.
#include "tests/wine/support/message_pump.h"

#include <windows.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace brevicor::testing {

// What the clipboard held at one look.
struct ClipboardContents {
    bool opened = false;                      // false: another program kept it open
    bool hasText = false;                     // a CF_TEXT block is there
    std::string text;                         // that block's text, up to its first zero byte
    std::size_t textBlockSize = 0;            // the block's size, which may be rounded up
    bool textTerminated = false;              // a zero byte ends the text inside the block
    std::vector<UINT> formats;                // every format, in the order they are offered
    std::map<UINT, std::vector<BYTE>> blocks; // the whole blocks of the formats asked for
};

// Looks at the clipboard only when it may have changed since the last look: at the first
// question, after its sequence number moved, or while another program holds it. A test that
// kept opening it would make the program's own attempts fail, as a busy program's do, and a
// phrase would never be delivered.
class ClipboardWatch {
public:
    // `blocks`: the formats whose bytes are read besides the text.
    explicit ClipboardWatch(std::vector<UINT> blocks = {});

    // Whether what the clipboard holds passes the test.
    bool Holds(const std::function<bool(const ClipboardContents&)>& test);

    // What the last look saw.
    const ClipboardContents& Seen() const { return m_seen; }

private:
    std::vector<UINT> m_blocks;
    bool m_looked = false;
    DWORD m_sequence = 0;
    ClipboardContents m_seen;
};

// Waits, dispatching this thread's messages, until what the clipboard holds passes the test.
bool WaitForClipboard(const std::function<bool(const ClipboardContents&)>& test,
                      const std::vector<UINT>& blocks = {}, DWORD limitMs = kTimeLimitMs);

// Reads the clipboard as soon as no other program holds it, dispatching this thread's
// messages meanwhile (a data source of this thread may have to render for someone else).
ClipboardContents ReadClipboard(const std::vector<UINT>& blocks = {});

struct ClipboardBlock {
    UINT format;
    std::string bytes;
};

// Empties the clipboard and puts the blocks on it, owned by `owner`, as another program would.
void PutOnClipboard(const std::vector<ClipboardBlock>& blocks, HWND owner = nullptr);

// Text as CF_TEXT, ended by its zero byte.
void PutTextOnClipboard(const std::string& text, HWND owner = nullptr);

} // namespace brevicor::testing
