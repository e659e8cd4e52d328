/*
 * Reads, waits for and fills the Windows clipboard for tests. LookOnce opens it once, records
 * every offered format, the CF_TEXT block and the whole bytes of the formats asked for, then
 * closes it straight away. ClipboardWatch reuses that look until the clipboard's sequence number
 * moves or the last look could not open it. WaitForClipboard and ReadClipboard drive a watch
 * through PumpUntil so this thread's windows keep answering meanwhile. PutOnClipboard opens it
 * under an owner, empties it and hands each block over as moveable global memory.
 */
#include "tests/wine/support/clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace brevicor::testing {

namespace {

ClipboardContents LookOnce(const std::vector<UINT>& blocks) {
    ClipboardContents seen;
    // A failed open leaves opened false, which makes Holds look again on its next call instead of
    // reusing this look.
    if (!OpenClipboard(nullptr)) {
        return seen;
    }
    seen.opened = true;
    for (UINT format = EnumClipboardFormats(0); format != 0;
         format = EnumClipboardFormats(format)) {
        seen.formats.push_back(format);
    }
    if (HANDLE text = GetClipboardData(CF_TEXT)) {
        seen.hasText = true;
        seen.textBlockSize = GlobalSize(text);
        if (const char* bytes = static_cast<const char*>(GlobalLock(text))) {
            // The block may be padded or lack a zero byte, so the length is bounded by its size: a
            // 6-byte block holding "abc" and a zero gives "abc" with textTerminated true, while
            // "abcdef" filling all 6 bytes gives textTerminated false.
            const std::size_t length = strnlen(bytes, seen.textBlockSize);
            seen.text.assign(bytes, length);
            seen.textTerminated = length < seen.textBlockSize;
            GlobalUnlock(text);
        }
    }
    for (UINT format : blocks) {
        if (HANDLE data = GetClipboardData(format)) {
            if (const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(data))) {
                // The whole block is copied, padding included, so a test sees exactly what
                // GlobalSize reports.
                seen.blocks[format].assign(bytes, bytes + GlobalSize(data));
                GlobalUnlock(data);
            }
        }
    }
    CloseClipboard();
    return seen;
}

} // namespace

ClipboardWatch::ClipboardWatch(std::vector<UINT> blocks) : m_blocks(std::move(blocks)) {}

bool ClipboardWatch::Holds(const std::function<bool(const ClipboardContents&)>& test) {
    const DWORD now = GetClipboardSequenceNumber();
    if (!m_looked || now != m_sequence || !m_seen.opened) {
        m_looked = true;
        m_sequence = now;
        m_seen = LookOnce(m_blocks);
    }
    return m_seen.opened && test(m_seen);
}

bool WaitForClipboard(const std::function<bool(const ClipboardContents&)>& test,
                      const std::vector<UINT>& blocks, DWORD limitMs) {
    ClipboardWatch watch(blocks);
    return PumpUntil([&] { return watch.Holds(test); }, limitMs);
}

ClipboardContents ReadClipboard(const std::vector<UINT>& blocks) {
    ClipboardWatch watch(blocks);
    // A test that accepts anything leaves only "opened" to wait for, so this returns as soon as no
    // other program holds the clipboard.
    if (!PumpUntil([&] { return watch.Holds([](const ClipboardContents&) { return true; }); })) {
        ADD_FAILURE() << "another program kept the clipboard open";
    }
    return watch.Seen();
}

void PutOnClipboard(const std::vector<ClipboardBlock>& blocks, HWND owner) {
    // Opening is retried while pumping, since another program may hold the clipboard for a moment.
    if (!PumpUntil([&] { return OpenClipboard(owner) != FALSE; })) {
        ADD_FAILURE() << "another program kept the clipboard open";
        return;
    }
    EmptyClipboard();
    for (const ClipboardBlock& block : blocks) {
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, block.bytes.size());
        std::memcpy(GlobalLock(memory), block.bytes.data(), block.bytes.size());
        GlobalUnlock(memory);
        // Once SetClipboardData takes the memory the system owns it, so it is not freed here.
        SetClipboardData(block.format, memory);
    }
    CloseClipboard();
}

void PutTextOnClipboard(const std::string& text, HWND owner) {
    // Copying size()+1 bytes from c_str takes the terminating zero along: "hi" becomes a 3-byte
    // block.
    PutOnClipboard({{CF_TEXT, std::string(text.c_str(), text.size() + 1)}}, owner);
}

} // namespace brevicor::testing
