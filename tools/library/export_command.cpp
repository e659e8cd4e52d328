// export: every phrase as CSV or JSON, to standard output or a file.
#include "tools/library/command_support.h"
#include "tools/library/csv_format.h"
#include "tools/library/json_format.h"
#include "tools/library/phrase_table.h"
#include "tools/library/progress_bar.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace brevicor::library {

namespace {

// A file written beside its destination and moved into place only when complete, so that a
// failed export never leaves a half-written file under the name asked for.
class PendingFile {
public:
    // The "wb" open truncates any leftover .part file. An open failure is not reported here; the
    // caller checks Get().
    explicit PendingFile(std::string path) : m_path(std::move(path)), m_part(m_path + ".part") {
        m_file.reset(std::fopen(m_part.c_str(), "wb"));
    }
    // Unless Keep succeeded, the handle is closed and the part file removed. Errors go into an
    // error_code, so the destructor never throws.
    ~PendingFile() {
        if (!m_kept) {
            m_file.reset();
            std::error_code ec;
            fs::remove(m_part, ec);
        }
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    std::FILE* Get() const { return m_file.get(); }
    const std::string& PartPath() const { return m_part; }

    // Closes the file and gives it its name; the reason when that failed.
    std::optional<std::string> Keep() {
        // release hands the pointer to fclose, so the OwnedFile cannot close it a second time. On
        // failure m_kept stays false and the destructor removes the part file.
        if (std::fclose(m_file.release()) != 0) {
            return std::string(std::strerror(errno));
        }
#ifdef _WIN32
        // An existing file of that name is replaced, as the rename does on Linux.
        if (MoveFileExA(m_part.c_str(), m_path.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
            return "Windows error " + std::to_string(GetLastError());
        }
#else
        std::error_code ec;
        fs::rename(m_part, m_path, ec);
        if (ec) {
            return ec.message();
        }
#endif
        // Set only after the rename succeeds; before that, the destructor still removes the part
        // file.
        m_kept = true;
        return std::nullopt;
    }

private:
    std::string m_path;
    std::string m_part;
    OwnedFile m_file;
    bool m_kept = false;
};

bool Write(std::FILE* file, const std::string& text) {
    // A short write counts as a failure.
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

} // namespace

int RunExport(const Options& options, const Console& console) {
    // --format wins; otherwise the output file's name decides, and CSV is the fallback. For
    // example, out.json gives JSON, and an unknown extension gives CSV.
    FileFormat format = FileFormat::Csv;
    if (options.format) {
        format = *options.format;
    } else if (options.outputFile) {
        format = FormatOfFile(*options.outputFile).value_or(FileFormat::Csv);
    }
    // Refused before the library is opened, so nothing is touched.
    if (format == FileFormat::Espanso) {
        SayError(console, "Espanso match files are read, never written: export as csv or json");
        return kExitRefused;
    }

    const auto library = OpenLibrary(options, console);
    if (!library) {
        return kExitFailed;
    }

    std::optional<PendingFile> pending;
    std::FILE* out = console.out;
    if (options.outputFile) {
        pending.emplace(*options.outputFile);
        if (pending->Get() == nullptr) {
            SayError(console, "cannot write " + pending->PartPath() + ": " + std::strerror(errno));
            return kExitFailed;
        }
        out = pending->Get();
    }

    std::size_t rows = 0;
    bool written = true;
    try {
        const std::size_t total = CountRows(*library);
        // The progress bar writes to the error stream, so it never mixes with data exported to
        // standard output.
        ProgressBar progress(console.err, "exporting", total);
        written = Write(out, format == FileFormat::Csv ? kCsvHeader : "[");
        ForEachRow(*library, [&](const LibraryRow& row) {
            const PhraseRecord record = RecordFromStored(row.phrase);
            if (format == FileFormat::Csv) {
                // Once written is false, && skips all later writes, but rows are still counted and
                // progress still advances.
                written = written && Write(out, CsvLine(record));
            } else {
                written =
                    written && Write(out, (rows == 0 ? "\n  " : ",\n  ") + JsonObject(record));
            }
            ++rows;
            progress.Advance();
        });
        if (format == FileFormat::Json) {
            written = written && Write(out, rows == 0 ? "]\n" : "\n]\n");
        }
    } catch (const odbc::Error& error) {
        // On return, PendingFile's destructor removes the part file, so no partial export keeps
        // the asked-for name.
        SayError(console, std::string(error.what()) + "; nothing was exported");
        return kExitFailed;
    }
    const std::string destination = options.outputFile.value_or("standard output");
    if (pending) {
        // When a write failed, Keep is never called and the part file is removed on return.
        if (written) {
            if (auto problem = pending->Keep()) {
                SayError(console, "cannot write " + destination + ": " + *problem);
                return kExitFailed;
            }
        }
    } else {
        // Buffered data on standard output is flushed here so that a late write error is still
        // caught.
        written = written && std::fflush(out) == 0;
    }
    if (!written) {
        SayError(console, "cannot write " + destination + ": " + std::strerror(errno));
        return kExitFailed;
    }
    // The count goes to the error stream, keeping standard output for the data.
    std::fprintf(console.err, "exported %zu %s to %s\n", rows, rows == 1 ? "row" : "rows",
                 destination.c_str());
    return kExitDone;
}

} // namespace brevicor::library
