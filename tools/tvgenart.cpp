// tvgenart: draws the placeholder art of the default data set from its catalogue (tools/art/art_catalogue.h).
//
//   tvgenart make CATALOGUE TREE   writes every asset below TREE, the tree of the game pack
//   tvgenart list CATALOGUE        prints the path below the tree of every asset, one a line
//
// The build runs `make` whenever the catalogue or the generator changes. Nothing is written when the catalogue has
// a fault; errors go to standard error with a non-zero exit.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tools/art/art_catalogue.h"
#include "tools/art/art_tga.h"

namespace {

std::vector<art::CatalogueAsset> ReadCatalogueFile(const std::string& file) {
    const std::vector<uint8_t> bytes = platform::ReadFileBytes(file);
    return art::ReadArtCatalogue(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), file);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool make = args.size() == 3 && args[0] == "make";
    const bool list = args.size() == 2 && args[0] == "list";
    if (!make && !list) {
        std::fprintf(stderr, "usage: tvgenart make CATALOGUE TREE\n       tvgenart list CATALOGUE\n");
        return 2;
    }
    try {
        const std::vector<art::CatalogueAsset> assets = ReadCatalogueFile(args[1]);
        if (list) {
            for (const art::CatalogueAsset& asset : assets)
                std::printf("%s\n", art::TreePathOf(asset).generic_string().c_str());
            return 0;
        }
        // Every picture is drawn before any is written, so a shape that does not fit writes nothing.
        std::vector<art::RgbaImage> images;
        for (const art::CatalogueAsset& asset : assets) images.push_back(art::DrawPlaceholder(asset));
        for (size_t i = 0; i < assets.size(); ++i)
            art::WriteTgaFile(std::filesystem::path(args[2]) / art::TreePathOf(assets[i]), images[i], assets[i].bits);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tvgenart: %s\n", e.what());
        return 1;
    }
    return 0;
}
