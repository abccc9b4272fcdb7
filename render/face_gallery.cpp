/*
 * Reads a text file of prepared portraits into memory and hands out clones of them by number. A
 * load either finishes with the gallery marked as read or throws and leaves it empty, with the
 * file closed in both cases.
 */
#include "render/face_gallery.h"

namespace render {

TXichtGallery::TXichtGallery(std::string_view fileName, std::string_view name) : fileName_(fileName), name_(name) {}

TXichtGallery::~TXichtGallery() {
    if (open_) core::CloseTextFile(file_);
}

void TXichtGallery::Load() {
    if (open_) {
        core::CloseTextFile(file_);
        open_ = false;
    }
    portraits_.clear();
    read_ = false;
    core::OpenTextFile(file_, fileName_);
    // Set only once the file is open, so a failed open leaves nothing for the destructor to close.
    open_ = true;
    try {
        for (std::string token = core::ReadToken(file_); token != "END"; token = core::ReadToken(file_)) {
            if (token != "GALLERY") RaiseXichtError("END expected instead of " + token);
            for (token = core::ReadToken(file_); token != "END_OF_GALLERY"; token = core::ReadToken(file_)) {
                if (token != "PORTRET") RaiseXichtError("END_OF_GALLERY expected instead of " + token);
                if (portraits_.size() >= MaxGalleryPortraits) {
                    // Full: the rest of the file is passed over.
                    while (token != "END" && !core::IsEndMark(token)) token = core::ReadToken(file_);
                    // The token is now the end of the file's text, which the test after this loop
                    // uses to leave the outer loop too.
                    break;
                }
                // The PORTRET keyword has already been taken by the loop, so the reader is told
                // not to expect it.
                portraits_.push_back(TXichtPortret::Read(file_, false));
            }
            if (token == "END" || core::IsEndMark(token)) break;
        }
    } catch (...) {
        // Portraits read before the error are dropped too, and the read mark stays false.
        core::CloseTextFile(file_);
        open_ = false;
        portraits_.clear();
        throw;
    }
    core::CloseTextFile(file_);
    open_ = false;
    read_ = true;
}

std::unique_ptr<TXichtPortret> TXichtGallery::CopyPortret(int32_t n) const {
    if (n < 1 || n > Count()) return nullptr;
    return portraits_[static_cast<size_t>(n - 1)]->Clone();
}

void DestroyGallery(void* gallery) {
    // The handle must come from a TXichtGallery pointer, since the cast checks nothing.
    delete static_cast<TXichtGallery*>(gallery);
}

}  // namespace render
