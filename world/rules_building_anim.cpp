/*
 * Converts between the binary building animation file and its records in memory. Parsing goes from
 * buildings to animations to six frame lists, and the writer produces the same layout in the same
 * order. Several 16-bit fields are read and dropped, and the writer puts zeros there, so a
 * rewritten file can differ in those bytes. A change to the layout must be made on both sides.
 */
#include "world/rules_building_anim.h"

#include "core/edition.h"
#include "platform/byte_io.h"
#include "world/rules_reader.h"

namespace world {

namespace {

constexpr int32_t MaxAnimBuildings = 100;
constexpr const char* Where = "buildings_anim.bin";

// Tests the upper bound alone; negative counts pass and the callers' loops treat them as empty.
void CheckCount(int32_t value, int32_t hi) {
    if (value > hi) throw BuildingAnimError(RangeErrorText(value, 0, hi, Where));
}

BuildingAnim ReadAnim(platform::ByteReader& in) {
    BuildingAnim anim;
    in.I16("animation");
    // A marker is true for its exact letter and false for any other byte; the writer puts '-' for
    // false.
    anim.b = in.U8("animation marker") == 'B';
    anim.first = in.I16("animation value");
    anim.second = in.I16("animation value");
    anim.m = in.U8("animation flag") == 'M';
    anim.w = in.U8("animation flag") == 'W';
    anim.o = in.U8("animation flag") == 'O';
    in.I16("animation");
    // With a zero flag no counts follow at all, and the six lists stay empty.
    if (in.U8("animation frames flag") != 0) {
        for (size_t d = 0; d < 6; ++d) {
            const int16_t k = in.I16("frame count");
            CheckCount(k, MaxAnimFrames);
            // A negative count is stored as 0, so frameCount agrees with the length of the list.
            const int32_t count = k < 0 ? 0 : k;
            anim.frameCount[d] = count;
            for (int32_t f = 0; f < count; ++f) {
                AnimFrame frame;
                in.Copy(frame.bytes.data(), frame.bytes.size(), "animation frame");
                anim.frames[d].push_back(frame);
            }
        }
    }
    in.I16("animation");
    return anim;
}

}  // namespace

std::string BuildingAnimFileName() {
    return core::CurrentEdition().small ? "data\\gameinit\\buildings_small_anim.bin"
                                        : "data\\gameinit\\buildings_anim.bin";
}

BuildingAnimFile ParseBuildingAnimFile(const std::vector<uint8_t>& bytes) {
    platform::ByteReader in(bytes, Where);
    // The size is tested first because this read lies outside the try block, where a short read
    // would not be turned into a BuildingAnimError.
    if (bytes.size() < 4 || in.I32("version") != BuildingAnimVersion) {
        throw BuildingAnimError("error: missing buildings_anim.bin");
    }
    BuildingAnimFile file;
    try {
        const int16_t b = in.I16("building count");
        CheckCount(b, MaxAnimBuildings);
        for (int32_t i = 0; i < b; ++i) {
            BuildingAnimEntry entry;
            in.I16("building");
            entry.headerValue = in.I16("header value");
            // The file holds the last index, not a count: 2 means three animations and -1 means
            // none, hence the bound one lower and the inclusive loop.
            const int16_t last = in.I16("last animation index");
            CheckCount(last, MaxBuildingAnims - 1);
            for (int32_t a = 0; a <= last; ++a) entry.anims.push_back(ReadAnim(in));
            in.I16("building");
            file.buildings.push_back(std::move(entry));
        }
    } catch (const platform::ShortReadError& e) {
        // Truncated data is reported with the same error type as a bad count, so callers have one
        // type to catch.
        throw BuildingAnimError(e.what());
    }
    return file;
}

std::vector<uint8_t> WriteBuildingAnimFile(const BuildingAnimFile& file) {
    platform::ByteWriter out;
    out.I32(BuildingAnimVersion);
    out.I16(static_cast<int16_t>(file.buildings.size()));
    for (const BuildingAnimEntry& entry : file.buildings) {
        out.I16(0);
        out.I16(static_cast<int16_t>(entry.headerValue));
        out.I16(static_cast<int16_t>(static_cast<int32_t>(entry.anims.size()) - 1));
        for (const BuildingAnim& anim : entry.anims) {
            out.I16(0);
            out.U8(anim.b ? 'B' : '-');
            out.I16(static_cast<int16_t>(anim.first));
            out.I16(static_cast<int16_t>(anim.second));
            out.U8(anim.m ? 'M' : '-');
            out.U8(anim.w ? 'W' : '-');
            out.U8(anim.o ? 'O' : '-');
            out.I16(0);
            // The flag comes from the lists themselves. One non-empty list is enough to write all
            // six counts, zeros included, since the parser reads six whenever the flag is set.
            bool hasFrames = false;
            for (const auto& frames : anim.frames) hasFrames = hasFrames || !frames.empty();
            out.U8(hasFrames ? 1 : 0);
            if (hasFrames) {
                for (size_t d = 0; d < 6; ++d) {
                    out.I16(static_cast<int16_t>(anim.frames[d].size()));
                    for (const AnimFrame& frame : anim.frames[d]) out.Bytes(frame.bytes.data(), frame.bytes.size());
                }
            }
            out.I16(0);
        }
        out.I16(0);
    }
    return out.Take();
}

}  // namespace world
