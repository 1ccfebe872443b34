// PDF files written through a temporary file; see PdfFile.h.
#include "PdfFile.h"

#include "Cairo.h"
#include "PrintError.h"

#include <cairo-pdf.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rackbook::print {

namespace {

// The temporary file: removed again unless kept.
class TemporaryFile {
public:
    // The Xs are replaced by mkstemp, which creates the file beside the target in the same folder,
    // so the final rename stays within one file system.
    explicit TemporaryFile(const std::string& target) : path_(target + ".XXXXXX") {
        fd_ = mkstemp(path_.data());
        if (fd_ < 0)
            throw PrintError("cannot write " + target + ": " + std::strerror(errno));
        // umask has no way to read it alone, so it is set and put back at once. For example, with
        // a mask of 022 the file ends up 0644, as a file created the ordinary way would.
        const mode_t mask = ::umask(0); // mkstemp's 0600 would hide the file from others
        ::umask(mask);
        ::fchmod(fd_, 0666 & ~mask);
    }
    // A file is still open here only when keepAs was never reached. Unless keepAs succeeded, the
    // temporary file is removed, so any exception thrown earlier leaves nothing behind.
    ~TemporaryFile() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!kept_)
            std::remove(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    int error() const { return error_; }
    // Only the first error is kept; later ones are often its consequences.
    void failed(int error) {
        if (error_ == 0)
            error_ = error;
    }
    // Flushes to disk, closes and takes the name `target` (unless a file
    // is there and `existing` refuses it).
    void keepAs(const std::string& target, Existing existing) {
        // fd_ is cleared before anything can throw, so the destructor never closes the descriptor
        // a second time. fsync comes before the rename, so the name never points at data that is
        // not yet on disk.
        const int fd = fd_;
        fd_ = -1;
        if (::fsync(fd) != 0)
            failed(errno);
        if (::close(fd) != 0)
            failed(errno);
        if (error_ == 0 && !moveTo(target, existing))
            failed(errno);
        // EEXIST can come only from the no-replace move or its link fallback, so it is reported as
        // a refused existing file.
        if (error_ != 0)
            throw PrintError(error_ == EEXIST
                                 ? target +
                                       ": already exists; it is left as it is (choose a new name)"
                                 : "cannot write " + target + ": " + std::strerror(error_));
        kept_ = true;
    }

private:
    // Renames the file to `target`; without replacing, in one step that
    // fails when `target` exists (a hard link where the file system cannot
    // rename so).
    bool moveTo(const std::string& target, Existing existing) const {
        // rename replaces an existing target in one step. RENAME_NOREPLACE fails with EEXIST when
        // the target is there. EINVAL or ENOSYS mean the file system or kernel lacks that flag;
        // link also fails with EEXIST on an existing target, after which the temporary name is
        // dropped.
        if (existing == Existing::Replace)
            return std::rename(path_.c_str(), target.c_str()) == 0;
        if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        if (::link(path_.c_str(), target.c_str()) != 0)
            return false;
        ::unlink(path_.c_str());
        return true;
    }

    std::string path_;
    int fd_ = -1;
    int error_ = 0;
    bool kept_ = false;
};

// cairo's stream callback. write may take fewer bytes than given, so it loops. An interrupted call
// is retried. A zero-byte write counts as EIO, so the loop cannot spin forever. The errno is
// stored so the message names the system's reason rather than cairo's generic write error.
cairo_status_t writeChunk(void* closure, const unsigned char* data, unsigned int length) {
    auto* file = static_cast<TemporaryFile*>(closure);
    while (length > 0) {
        const ssize_t written = ::write(file->fd(), data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            file->failed(written < 0 ? errno : EIO);
            return CAIRO_STATUS_WRITE_ERROR;
        }
        data += written;
        length -= static_cast<unsigned int>(written);
    }
    return CAIRO_STATUS_SUCCESS;
}

// The file's own errno is preferred; cairo's status text is used only when no write failed.
void check(cairo_status_t status, const TemporaryFile& file, const std::string& path) {
    if (status == CAIRO_STATUS_SUCCESS)
        return;
    const std::string reason =
        file.error() != 0 ? std::strerror(file.error()) : cairo_status_to_string(status);
    throw PrintError("cannot write " + path + ": " + reason);
}

// An early check, so a refused target fails before any page is drawn. lstat also counts a dangling
// symbolic link as existing. The no-replace move in keepAs remains the final check.
void refuseExisting(const std::string& path, Existing existing) {
    struct stat info {};
    if (existing == Existing::Refuse && ::lstat(path.c_str(), &info) == 0)
        throw PrintError(path + ": already exists; it is left as it is (choose a new name)");
}

} // namespace

// The surface is sized in points, and the scale lets every drawer work in millimetres. Status is
// checked after each page, so a failure stops the loop early. The context is released before the
// surface is finished; finishing writes the remaining output through writeChunk. The inner scope
// ends the surface before the file is synced and renamed.
void writePdf(const std::string& path, double width, double height, int pages,
              const PageDrawer& draw, Existing existing) {
    if (pages < 1)
        throw PrintError("nothing to print into " + path);
    refuseExisting(path, existing);
    TemporaryFile file(path);
    {
        CairoSurface surface(cairo_pdf_surface_create_for_stream(
            writeChunk, &file, width * kPointsPerMillimetre, height * kPointsPerMillimetre));
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Rackbook");
        CairoContext cr(cairo_create(surface.get()));
        cairo_scale(cr.get(), kPointsPerMillimetre, kPointsPerMillimetre);
        for (int page = 0; page < pages; ++page) {
            draw(cr.get(), page);
            cairo_show_page(cr.get());
            check(cairo_status(cr.get()), file, path);
        }
        cr.reset();
        cairo_surface_finish(surface.get());
        check(cairo_surface_status(surface.get()), file, path);
    }
    if (file.error() != 0)
        throw PrintError("cannot write " + path + ": " + std::strerror(file.error()));
    file.keepAs(path, existing);
}

} // namespace rackbook::print
