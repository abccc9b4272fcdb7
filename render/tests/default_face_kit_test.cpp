// The default face kit in the built face pack: every face type loads, holds what its sources in data/faces name, and
// every picture of every component loads at its slot's depth.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/pak.h"
#include "core/text_sources.h"
#include "platform/file_io.h"
#include "render/face_type.h"

namespace render {
namespace {

class DefaultFaceKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string pack = TREV_FACE_PACK;
        pak = std::make_unique<core::TPak>("faces", "", "|" + pack.substr(0, pack.size() - 4));
        core::SetFacePakEntryReader([this](std::string_view name) { return pak->ReadFileBuffer(name); });
    }
    void TearDown() override {
        FreeFaceTypes();
        core::ResetTextSources();
        pak.reset();
    }

    // The face type as its keyword files in data/faces give it, without pictures.
    static std::unique_ptr<TXichtTyp> FromSources(std::string_view name) {
        core::EntryReader packReader = core::SetFacePakEntryReader([](std::string_view entry) -> core::EntryBytes {
            std::string relative(entry);
            for (char& c : relative)
                if (c == '\\') c = '/';
            const std::filesystem::path path = std::filesystem::path(TREV_FACE_SOURCE) / relative;
            if (!std::filesystem::is_regular_file(path)) return std::nullopt;
            return platform::ReadFileBytes(path);
        });
        auto type = std::make_unique<TXichtTyp>(name);
        type->Load();
        core::SetFacePakEntryReader(std::move(packReader));
        return type;
    }

    std::unique_ptr<core::TPak> pak;
};

TEST_F(DefaultFaceKitTest, EveryFaceTypeLoadsWithItsComponentsAndPictures) {
    std::set<int32_t> depths;
    for (std::string_view name : FaceTypeNames) {
        SCOPED_TRACE(std::string(name));
        TXichtTyp& type = GetFaceType(name);
        std::unique_ptr<TXichtTyp> sources = FromSources(name);
        for (int32_t slot = 1; slot <= FaceSlotCount; ++slot) {
            SCOPED_TRACE(FaceSlot(slot).section);
            TXichtKompKontejner& container = type.Slot(slot);
            TXichtKompKontejner& source = sources->Slot(slot);
            // Every slot has a choice, and the pack holds the components the sources name.
            EXPECT_GE(container.ComponentCount(), 2);
            EXPECT_LE(container.ComponentCount(), 3);
            ASSERT_EQ(container.ComponentCount(), source.ComponentCount());
            // The references and snapping points are written for one size of each part, whatever the component.
            std::map<int32_t, std::pair<int32_t, int32_t>> partSizes;
            for (int32_t n = 1; n <= container.ComponentCount(); ++n) {
                TXichtKomp& component = container.Component(n);
                SCOPED_TRACE(component.name);
                EXPECT_EQ(component.name, source.Component(n).name);
                EXPECT_NE(component.name, NoComponentName);
                EXPECT_EQ(component.snapPoints.size(), container.snapSlots.size());
                const int32_t before = LoadedFacePartPictures();
                int32_t parts = 0;
                component.Acquire();
                for (int32_t p = 1; p <= FacePartCount; ++p) {
                    const TXichtSubKomp* part = component.Part(p);
                    if (!part) continue;
                    ++parts;
                    EXPECT_TRUE(part->loaded);
                    EXPECT_EQ(part->bits, container.bits);
                    EXPECT_GT(part->width, 0);
                    EXPECT_GT(part->height, 0);
                    depths.insert(part->bits);
                    const auto [it, fresh] = partSizes.emplace(p, std::make_pair(part->width, part->height));
                    EXPECT_EQ(it->second, std::make_pair(part->width, part->height)) << "part " << p;
                }
                EXPECT_EQ(LoadedFacePartPictures(), before + parts);
                component.Release();
                EXPECT_EQ(LoadedFacePartPictures(), before);
            }
            // Frames name components of their own slot.
            for (int32_t n = 1; n <= container.ComponentCount(); ++n)
                for (int32_t frame = 0; frame < FaceAnimFrames; ++frame)
                    EXPECT_EQ(container.Component(n).AnimFrame(frame)->container, &container);
        }
        for (int32_t kind = 1; kind <= FaceColorKindCount; ++kind) {
            SCOPED_TRACE(kind);
            EXPECT_EQ(type.ColorKind(kind).colors.size(), 2u);
            EXPECT_GE(type.ColorKind(kind).choice, 1);
            EXPECT_LE(type.ColorKind(kind).choice, 2);
        }
        // The draw order draws parts that exist in some component of their slot.
        ASSERT_FALSE(type.DrawOrder().empty());
        for (const FaceDrawStep& step : type.DrawOrder()) {
            bool found = false;
            TXichtKompKontejner& container = type.Slot(step.slot);
            for (int32_t n = 1; n <= container.ComponentCount(); ++n)
                found = found || container.Component(n).Part(step.part);
            EXPECT_TRUE(found) << container.section << " part " << step.part;
        }
        // The talking mouth, the blinking eyes and the moving eyebrows have frames.
        for (int32_t slot : {SlotMouth, SlotEyes, SlotEyebrows}) {
            TXichtKomp& first = type.Slot(slot).Component(1);
            EXPECT_NE(first.AnimFrame(1), &first) << FaceSlot(slot).section;
        }
    }
    EXPECT_EQ(depths, (std::set<int32_t>{8, 16}));
}

}  // namespace
}  // namespace render
