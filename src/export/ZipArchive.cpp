#include "export/ZipArchive.h"

#include <zip.h>

#include <memory>

namespace {

// 2026-01-01 00:00:00 in the archive's own form of a time, which names no time zone.
constexpr zip_uint16_t kDosDate = ((2026 - 1980) << 9) | (1 << 5) | 1;
constexpr zip_uint16_t kDosTime = 0;
// A regular file, readable by all and writable by its owner, in the Unix form.
constexpr zip_uint32_t kFileAttributes = 0100644u << 16;

struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using Source = std::unique_ptr<zip_source_t, SourceFree>;

struct ArchiveDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveDiscard>;

std::string ErrorText(zip_error_t* error) {
    return zip_error_strerror(error);
}

bool AddEntry(zip_t* archive, const ZipEntry& entry) {
    zip_source_t* data = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
    if (!data)
        return false;
    const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(data);
        return false;
    }
    const auto at = static_cast<zip_uint64_t>(index);
    return zip_set_file_compression(archive, at, entry.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                    0) == 0 &&
           zip_file_set_dostime(archive, at, kDosTime, kDosDate, 0) == 0 &&
           zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, kFileAttributes) == 0;
}

// The whole content of a source that the archive was written into.
std::optional<std::string> ReadAll(zip_source_t* source, std::string& error) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(source, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        zip_source_open(source) != 0) {
        error = ErrorText(zip_source_error(source));
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    const zip_int64_t read = zip_source_read(source, bytes.data(), bytes.size());
    zip_source_close(source);
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) {
        error = ErrorText(zip_source_error(source));
        return std::nullopt;
    }
    return bytes;
}

} // namespace

std::optional<std::string> ZipArchiveBytes(const std::vector<ZipEntry>& entries,
                                           std::string& error) {
    zip_error_t zipError;
    zip_error_init(&zipError);
    Source buffer(zip_source_buffer_create(nullptr, 0, 0, &zipError));
    if (!buffer) {
        error = ErrorText(&zipError);
        zip_error_fini(&zipError);
        return std::nullopt;
    }
    Archive archive(zip_open_from_source(buffer.get(), ZIP_CREATE | ZIP_TRUNCATE, &zipError));
    if (!archive) {
        error = ErrorText(&zipError);
        zip_error_fini(&zipError);
        return std::nullopt;
    }
    // The archive took the source over and lets go of it when it is closed; the buffer is
    // read after that.
    zip_source_keep(buffer.get());
    zip_error_fini(&zipError);
    for (const ZipEntry& entry : entries)
        if (!AddEntry(archive.get(), entry)) {
            error = ErrorText(zip_get_error(archive.get()));
            return std::nullopt;
        }
    if (zip_close(archive.get()) != 0) {
        error = ErrorText(zip_get_error(archive.get()));
        return std::nullopt;
    }
    archive.release(); // closed, and so freed
    return ReadAll(buffer.get(), error);
}
