#include "gameflow/environment_section.h"

#include <string>

#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/gsformat/gs_row.h"
#include "world/creation_checks.h"
#include "world/environment_elements.h"
#include "world/map_grid.h"
#include "world/object_table.h"
#include "world/rules_environments.h"

namespace flow {
namespace {

[[noreturn]] void EnvironmentUnknownField(const GsReader& r, char letter, uint8_t keyword) {
    r.Fatal(std::string("Unknown field '") + letter + "' in " + GsKeywordText(keyword));
}

void SkipTreeRow(GsReader& r) {
    GsRow row;
    row.Read(r);
    while (!row.AtEnd()) {
        const char letter = row.NextChar();
        int values = 0;
        switch (letter) {
            case 'P': values = 3; break;
            case 'T':
            case 'f': values = 2; break;
            case 'A':
            case 'a': values = 1; break;
            default: EnvironmentUnknownField(r, letter, kw::TREE);
        }
        for (int i = 0; i < values; ++i) row.NextValue();
    }
}

void ReadElementOnHex(GsReader& r) {
    const int32_t x = r.ReadInt();
    const int32_t y = r.ReadInt();
    GsRow row;
    row.Read(r);
    world::tenvcreate record;
    record.x = x;
    record.y = y;
    bool thirdGiven = false;
    while (!row.AtEnd()) {
        const char letter = row.NextChar();
        switch (letter) {
            case 's': record.set = row.NextValue(); break;
            case 'i': record.variant = row.NextValue(); break;
            case 'o': row.NextValue(); break;  // the type comes from the set
            case 'c':
                record.variantCheck = row.NextValue();
                thirdGiven = true;
                break;
            default: EnvironmentUnknownField(r, letter, kw::ON_HEX);
        }
    }
    if (!thirdGiven) record.variantCheck = record.variant;
    if (!world::CanCreateEnvironment(record)) {
        record = world::tenvcreate{};
        record.x = x, record.y = y, record.set = 1, record.variant = 1, record.variantCheck = 1;
        if (!world::CanCreateEnvironment(record)) return;
    }
    world::NewEnvironmentElement(record);
}

}  // namespace

void WriteEnvironment(GsWriteContext& c) {
    GsWriter& w = c.writer;
    w.WriteKeywordLine(kw::ENVIROMENT);
    w.Indent();
    for (int32_t n = 1; n <= world::EnvironmentCount && n <= world::MaxEnvironment; ++n) {
        const world::tdefenviroment& set = world::DefEnvironments.element[static_cast<size_t>(n)];
        if (!set.defined) continue;
        w.WriteKeyword(kw::SET);
        w.WriteInt(n);
        w.WriteString(set.name);
        w.NewLine();
    }
    // Each element from its own record, in the order of the list. A hex's element pointer is no witness of the
    // element standing there: a wide element (a boulder over its six neighbours, a footprint of several hexes) made
    // after a smaller one beside it takes over that one's hex, and the hex would write the wide element a second
    // time in place of its own. Made again in the list's order, the elements take the same places in the list and
    // the same hexes of the grid as before the save.
    if (world::MapGrid != nullptr) {
        for (int32_t i = 1; i <= world::EnvElementCount(); ++i) {
            const world::tenvelement& e = *world::EnvElementAt(i);
            if (world::IsOutOfMap(e.x, e.y)) continue;
            w.WriteKeyword(kw::ON_HEX);
            w.WriteInt(e.x);
            w.WriteInt(e.y);
            w.NewLine();
            w.Indent();
            GsRow row;
            row.PutField('s', e.set);
            row.PutField('i', e.variant);
            if (e.elementType != 0) row.PutField('o', e.elementType);
            row.Write(w);
            w.NewLine();
            w.Unindent();
        }
    }
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_ENVIROMENT);
}

void ReadEnvironment(GsLoadContext& c) {
    GsReader& r = c.reader;
    for (uint8_t k = GsNextItem(r, kw::END_OF_ENVIROMENT); k != kw::END_OF_ENVIROMENT;
         k = GsNextItem(r, kw::END_OF_ENVIROMENT)) {
        switch (k) {
            case kw::SET:
                r.ReadInt();
                r.ReadString();
                break;
            case kw::ON_HEX: ReadElementOnHex(r); break;
            case kw::TREE: SkipTreeRow(r); break;
            default: r.UnexpectedKeyword(k);
        }
    }
}

}  // namespace flow
