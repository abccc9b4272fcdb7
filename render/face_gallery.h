// Face galleries (TXichtGallery): prepared portraits a human's face can be copied from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/keyword_reader.h"
#include "render/face_portrait.h"

namespace render {

// A gallery of prepared portraits (TXichtGallery): a ".xgl" text of the game pack,
//   GALLERY
//     PORTRET ... END_OF_PORTRET     (a portrait block, its PORTRET the start of the next portrait)
//   END_OF_GALLERY
//   ... (more GALLERY blocks)
//   END
// At most MaxGalleryPortraits portraits are kept: the rest of the file after the last kept one is passed over to
// "END".
inline constexpr size_t MaxGalleryPortraits = 200;

class TXichtGallery {
public:
    TXichtGallery(std::string_view fileName, std::string_view name);
    ~TXichtGallery();
    TXichtGallery(const TXichtGallery&) = delete;
    TXichtGallery& operator=(const TXichtGallery&) = delete;

    // Reads the file (again: the portraits read before go). A broken file raises FaceError; the gallery then holds
    // no portrait.
    void Load();
    // A clone of portrait n (1..Count()); nil outside.
    std::unique_ptr<TXichtPortret> CopyPortret(int32_t n) const;
    int32_t Count() const { return static_cast<int32_t>(portraits_.size()); }
    const std::string& FileName() const { return fileName_; }
    const std::string& Name() const { return name_; }
    bool IsRead() const { return read_; }

private:
    std::string fileName_;
    std::string name_;
    std::vector<std::unique_ptr<TXichtPortret>> portraits_;
    bool read_ = false;
    core::tsoubor file_;
    bool open_ = false;
};

// What the world's gallery handles hold: frees a gallery made here.
void DestroyGallery(void* gallery);

}  // namespace render
