/*
 * Covers the containers and packet code used for multiplayer data, along with the mutex and the
 * start-up step. The lists are driven by small tables of additions and deletions, then read back
 * by position and by storage slot, as the two differ once something has been deleted. The packet
 * tests build a datagram by hand, seal it and damage copies of it to see which ones the check
 * refuses. Misuse is expected to raise at once: AssertionError for broken preconditions,
 * ContainerError for a bad index. The start-up test works on state shared by the process and
 * resets it around its use.
 */
#include "core/mp_containers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <type_traits>

#include "core/core_startup.h"
#include "core/tmutex.h"
#include "platform/byte_io.h"

namespace core {
namespace {

// ---- TMutex ----

TEST(TMutex, EnteringTwiceOrLeavingUnenteredFailsAtOnce) {
    TMutex mutex;
    // A mutex nobody has entered has no owner, so leaving it is refused as well.
    EXPECT_THROW(mutex.Leave(), platform::AssertionError);
    mutex.Enter();
    try {
        mutex.Enter();  // would hang on a plain mutex
        ADD_FAILURE() << "entered twice";
    } catch (const platform::AssertionError& e) {
        // Searches for a part of the message, since what follows the opening bracket varies.
        EXPECT_NE(std::string(e.what()).find("Assertion failure: TMutex entered twice by one thread ("),
                  std::string::npos)
            << e.what();
    }
    // Still held by its owner: another thread may not leave it.
    auto other = std::async(std::launch::async, [&] {
        // launch::async is needed to get a second thread: a deferred call would run inside get()
        // on the owner's thread, where Leave is allowed.
        try {
            mutex.Leave();
            return false;
        } catch (const platform::AssertionError&) {
            return true;
        }
    });
    EXPECT_TRUE(other.get());
    // Succeeds because the two refused calls above changed neither the owner nor the locked state.
    mutex.Leave();
    EXPECT_THROW(mutex.Leave(), platform::AssertionError);
    mutex.Enter();  // usable again
    mutex.Leave();
}

TEST(TMutex, AnotherThreadWaitsUntilTheOwnerLeaves) {
    TMutex mutex;
    mutex.Enter();
    // Atomic because this thread reads it while the other one may be about to write it.
    std::atomic<bool> entered{false};
    auto other = std::async(std::launch::async, [&] {
        mutex.Enter();
        entered = true;
        mutex.Leave();
    });
    EXPECT_EQ(other.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    EXPECT_FALSE(entered);
    // Must come before get(), which would otherwise wait for a thread that is itself waiting for
    // this mutex.
    mutex.Leave();
    other.get();
    EXPECT_TRUE(entered);
}

// ---- TStaticList ----

// Capacity and record size cannot be swapped by mistake.
static_assert(std::is_constructible_v<TStaticList, std::string, SlotCount, RecordSize>);
static_assert(!std::is_constructible_v<TStaticList, std::string, RecordSize, SlotCount>);
// Bare integers must not convert either, or two swapped numbers would compile again.
static_assert(!std::is_constructible_v<TStaticList, std::string, int, int>);

// Copies the value in the machine's own byte order; ValueAt reads it back the same way, so the
// order does not matter. The four bytes must equal the RecordSize the lists are made with.
std::vector<uint8_t> Record(uint32_t value) {
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

uint32_t ValueAt(const TStaticList& list, int32_t index) {
    uint32_t value;
    std::memcpy(&value, list.Get(index).data(), 4);
    return value;
}

TEST(TStaticList, OperationsKeepOrderAndReuseTheLowestFreeSlot) {
    // A script of additions ("+v") and deletions ("-position"), then the list as value@slot by position.
    struct Case {
        uint32_t capacity;
        std::vector<std::string> steps;
        std::string expected;
        uint32_t capacityAfter;
    };
    // Deleting closes the gap in the positions but leaves the other records in their slots. In the
    // fourth case "-1" frees slot 1 and "-0" frees slot 0; "+4" then takes slot 0 and "+5" slot 1,
    // giving "3@2 4@0 5@1". In the seventh, 3 reuses slot 0, the list is full, and adding 4
    // doubles the capacity from 2 to 4 and uses slot 2.
    const Case cases[] = {
        {4, {"+1", "+2", "+3"}, "1@0 2@1 3@2", 4},
        {4, {"+1", "+2", "+3", "-0"}, "2@1 3@2", 4},
        {4, {"+1", "+2", "+3", "-0", "+4"}, "2@1 3@2 4@0", 4},
        {4, {"+1", "+2", "+3", "-1", "-0", "+4", "+5"}, "3@2 4@0 5@1", 4},
        {4, {"+1", "+2", "+3", "-2", "+4"}, "1@0 2@1 4@2", 4},
        {2, {"+1", "+2", "+3"}, "1@0 2@1 3@2", 4},
        {2, {"+1", "+2", "-0", "+3", "+4"}, "2@1 3@0 4@2", 4},
        {1, {"+1", "-0", "+2", "+3"}, "2@0 3@1", 2},
    };
    for (const Case& c : cases) {
        TStaticList list("Test", SlotCount(c.capacity), RecordSize(4));
        for (const std::string& step : c.steps) {
            // The sign is cut off before parsing, so "-1" means position 1 and not a negative
            // index.
            int value = std::stoi(step.substr(1));
            if (step[0] == '+') {
                list.Add(Record(static_cast<uint32_t>(value)));
            } else {
                list.Delete(value);
            }
        }
        std::string got;
        for (int32_t i = 0; i < list.Count(); ++i) {
            if (i > 0) got += ' ';
            got += std::to_string(ValueAt(list, i)) + "@" + std::to_string(list.SlotOf(i));
        }
        EXPECT_EQ(got, c.expected) << c.steps.size() << " steps from capacity " << c.capacity;
        EXPECT_EQ(list.Capacity(), c.capacityAfter);
    }
}

TEST(TStaticList, CapacityZeroMeansSixteenAndDoublesWhenFull) {
    TStaticList list("Peers", SlotCount(0), RecordSize(4));
    EXPECT_EQ(list.Capacity(), 16u);
    for (uint32_t i = 0; i < 16; ++i) list.Add(Record(100 + i));
    EXPECT_EQ(list.Capacity(), 16u);
    // Sixteen records just fill the list; the seventeenth doubles it to 32, and the loop below
    // checks that the move kept all the values in order.
    list.Add(Record(116));
    EXPECT_EQ(list.Capacity(), 32u);
    ASSERT_EQ(list.Count(), 17);
    for (int32_t i = 0; i < 17; ++i) EXPECT_EQ(ValueAt(list, i), 100u + static_cast<uint32_t>(i));

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // Clearing drops the records but keeps the room already gained; the next record starts again
    // at slot 0.
    EXPECT_EQ(list.Capacity(), 32u);
    list.Add(Record(7));
    EXPECT_EQ(list.SlotOf(0), 0u);

    // An explicit Grow takes the exact number, 40, and does not double. A number below the present
    // capacity is refused, and so is a record whose size is not the list's 4 bytes.
    list.Grow(SlotCount(40));
    EXPECT_EQ(list.Capacity(), 40u);
    EXPECT_EQ(ValueAt(list, 0), 7u);
    EXPECT_THROW(list.Grow(SlotCount(39)), platform::AssertionError);
    EXPECT_THROW(list.Add(std::vector<uint8_t>(3)), platform::AssertionError);
}

TEST(TStaticList, AnIndexOutsideNamesTheListAndTheOperation) {
    TStaticList list("Peers", SlotCount(4), RecordSize(4));
    list.Add(Record(1));
    list.Add(Record(2));
    struct Case {
        bool isDelete;
        int32_t index;
        const char* message;
    };
    // With two records the valid positions are 0 and 1, so 2 is the nearest one outside. Callers
    // see the list's name, the index and the operation in the message, and the tests fix its exact
    // wording.
    const Case cases[] = {
        {false, 2, "Peers: Invalid index : 2 in GET"},
        {false, -1, "Peers: Invalid index : -1 in GET"},
        {true, 2, "Peers: Invalid index : 2 in DELETE"},
        {true, -7, "Peers: Invalid index : -7 in DELETE"},
    };
    for (const Case& c : cases) {
        try {
            if (c.isDelete) {
                list.Delete(c.index);
            } else {
                list.Get(c.index);
            }
            ADD_FAILURE() << c.message;
        } catch (const ContainerError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(list.Count(), 2);
}

// ---- Tick records ----

TEST(TTickList, KeepsEveryFieldOfItsRecords) {
    TTickList list("Ticks", SlotCount(0));
    EXPECT_EQ(list.RecordBytes(), 272u);
    TickRecord record;
    record.tick = -12;
    record.playerSequence = 0x3000002Au;
    // Above 2147483647, so the value survives only in an unsigned 32-bit field.
    record.time = 4000000000u;
    record.flag = 1;
    record.SetText(std::string(300, 'c'));  // cut to 255
    list.Add(record);
    record.tick = 13;
    // A shorter text after a long one: reading it back must stop at its own end and show nothing
    // of the earlier 255 characters.
    record.SetText("000013>M1,2");
    list.Add(record);
    list.Delete(0);

    TickRecord got = list.Get(0);
    EXPECT_EQ(got.tick, 13);
    EXPECT_EQ(got.playerSequence, 0x3000002Au);
    EXPECT_EQ(got.time, 4000000000u);
    EXPECT_EQ(got.flag, 1);
    EXPECT_EQ(got.Text(), "000013>M1,2");
    // The deletion freed slot 0 and left the other record in slot 1, so the new one comes second
    // by position but sits in slot 0.
    list.Add(record);
    EXPECT_EQ(list.SlotOf(1), 0u);

    TickRecord longText;
    longText.SetText(std::string(300, 'c'));
    EXPECT_EQ(longText.Text(), std::string(255, 'c'));
}

TEST(TTickHist, KeepsTheNewestRecordsOldestFirst) {
    struct Case {
        uint32_t capacity;
        int additions;
        std::vector<int32_t> ticks;  // oldest first
        std::vector<bool> replaced;  // what each addition returned
    };
    // Once full, each addition drops the oldest record and returns true. With capacity 3 and seven
    // additions, 1 to 3 fill the history, then 4 to 7 replace 1 to 4, leaving 5, 6, 7.
    const Case cases[] = {
        {3, 2, {1, 2}, {false, false}},
        {3, 3, {1, 2, 3}, {false, false, false}},
        {3, 4, {2, 3, 4}, {false, false, false, true}},
        {3, 7, {5, 6, 7}, {false, false, false, true, true, true, true}},
        {1, 3, {3}, {false, true, true}},
    };
    for (const Case& c : cases) {
        TTickHist hist(SlotCount(c.capacity));
        std::vector<bool> replaced;
        for (int i = 1; i <= c.additions; ++i) {
            // The other fields are derived from the tick number, so a record put together from two
            // different additions would show up below.
            replaced.push_back(hist.Add(i, 0x10000000u + static_cast<uint32_t>(i), 1000u * static_cast<uint32_t>(i),
                                        "t" + std::to_string(i)));
        }
        EXPECT_EQ(replaced, c.replaced) << c.capacity << "/" << c.additions;
        std::vector<int32_t> ticks;
        for (int32_t i = 0; i < hist.Count(); ++i) {
            const TickRecord& r = hist.Get(i);
            ticks.push_back(r.tick);
            EXPECT_EQ(r.playerSequence, 0x10000000u + static_cast<uint32_t>(r.tick));
            EXPECT_EQ(r.time, 1000u * static_cast<uint32_t>(r.tick));
            EXPECT_EQ(r.Text(), "t" + std::to_string(r.tick));
            EXPECT_EQ(r.flag, 0);
        }
        EXPECT_EQ(ticks, c.ticks) << c.capacity << "/" << c.additions;
    }
}

TEST(TTickHist, ClearsAndNamesItsIndexErrors) {
    TTickHist hist(SlotCount(3));
    // Four additions to a history of three, so the index checks run after the storage has wrapped
    // round.
    for (int i = 1; i <= 4; ++i) hist.Add(i, 0, 0, "");
    auto errorOf = [&](int32_t index) -> std::string {
        try {
            hist.Get(index);
        } catch (const ContainerError& e) {
            return e.what();
        }
        return "no error";
    };
    EXPECT_EQ(errorOf(3), ": Invalid GetItem index.");  // the name is empty unless set
    hist.SetName("History");
    EXPECT_EQ(errorOf(-1), "History: Invalid GetItem index.");
    EXPECT_EQ(errorOf(2), "no error");

    // Clearing keeps the name, as the next message shows, and the addition after it returns false
    // because nothing had to be replaced.
    hist.Clear();
    EXPECT_EQ(hist.Count(), 0);
    EXPECT_EQ(errorOf(0), "History: Invalid GetItem index.");
    EXPECT_FALSE(hist.Add(9, 0, 0, "x"));
    EXPECT_EQ(hist.Get(0).tick, 9);
    // Unlike TStaticList, where zero means sixteen, a history without room is refused.
    EXPECT_THROW(TTickHist(SlotCount(0)), platform::AssertionError);
}

// ---- Packets ----

TEST(MultiCrc32, IsTheStandardCrcAndItsBareTableStep) {
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // 0xCBF43926 is the well-known CRC-32 check value for the digits "123456789".
    EXPECT_EQ(MultiCrc32(digits, 9), 0xCBF43926u);
    // The bare step leaves out the final inversion: 0x340BC6D9 is the bitwise complement of
    // 0xCBF43926. The caller supplies the start value and inverts the result, which lets data be
    // fed in pieces, as the 4 + 5 split below does.
    EXPECT_EQ(MultiCrc32Update(digits, 0xFFFFFFFFu, 9), 0x340BC6D9u);
    const uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(MultiCrc32Update(abc, 0, 3), 0xCA6598D0u);
    EXPECT_EQ(~MultiCrc32Update(digits + 4, MultiCrc32Update(digits, 0xFFFFFFFFu, 4), 5), 0xCBF43926u);
}

// Clearing comes first so that no stray bytes remain. The payload starts at offset 8, behind the
// header, and the write position is an offset from the start of the packet: 8 + 5 = 13.
PacketBuffer HelloPacket() {
    PacketBuffer packet;
    ClearPacket(packet);
    packet.SetMessageType(7);
    std::memcpy(packet.bytes.data() + 8, "hello", 5);
    packet.SetWritePosition(13);
    return packet;
}

TEST(PacketBuffer, SealWritesTheHeader) {
    PacketBuffer packet = HelloPacket();
    ASSERT_TRUE(SealPacket(packet));
    // Four bytes of check value, lowest byte first, then the payload length 5 in two bytes, the
    // marker 1 and the message type 7.
    const uint8_t header[] = {0x76, 0x3B, 0xDE, 0xE7, 5, 0, 1, 7};  // check value 0xE7DE3B76
    EXPECT_EQ(std::memcmp(packet.bytes.data(), header, 8), 0);
    EXPECT_EQ(packet.CheckValue(), 0xE7DE3B76u);
    EXPECT_EQ(packet.Datagram().size(), 13u);

    // An empty payload seals to the bare 8-byte header.
    PacketBuffer empty;
    ClearPacket(empty);
    empty.SetWritePosition(8);
    ASSERT_TRUE(SealPacket(empty));
    EXPECT_EQ(empty.CheckValue(), 0x385FEE5Du);
    EXPECT_EQ(empty.Datagram().size(), 8u);
    EXPECT_TRUE(CheckPacket(empty, 8));

    // The largest payload fills the datagram to 608 bytes.
    PacketBuffer full;
    ClearPacket(full);
    full.SetWritePosition(608);
    EXPECT_TRUE(SealPacket(full));
    EXPECT_EQ(full.Datagram().size(), 608u);
}

TEST(PacketBuffer, SealRefusesAWritePositionOutsideThePayload) {
    // The accepted positions are 8 to 608, from an empty payload to 600 bytes; 7 and 609 are the
    // nearest values outside.
    for (uint32_t position : {0u, 1u, 7u, 609u, 613u, 100000u}) {
        PacketBuffer packet;
        ClearPacket(packet);
        packet.SetWritePosition(position);
        EXPECT_THROW(SealPacket(packet), platform::AssertionError) << position;
    }
}

TEST(PacketBuffer, CheckRefusesEveryDamagedDatagram) {
    // Sealed once and kept const; the cases below damage copies, so no change carries over into
    // the next one.
    const PacketBuffer sealed = [] {
        PacketBuffer p = HelloPacket();
        SealPacket(p);
        return p;
    }();
    struct Case {
        const char* what;
        std::function<void(PacketBuffer&)> change;
        int64_t size;
        bool passes;
    };
    auto setLength = [](int16_t length) {
        return [length](PacketBuffer& p) { platform::StoreU16(p.bytes.data() + 4, static_cast<uint16_t>(length)); };
    };
    // A header whose check value is right for the length it claims, so only the size limits can refuse it.
    auto forged = [](int16_t length, size_t covered) {
        // The check value covers the four header bytes behind it plus the payload: for length 601
        // that is 4 + 601 = 605 bytes, and the matching datagram size is 8 + 601 = 609. The length
        // is stored first because it is part of what is covered.
        return [length, covered](PacketBuffer& p) {
            platform::StoreU16(p.bytes.data() + 4, static_cast<uint16_t>(length));
            platform::StoreU32(p.bytes.data(), MultiCrc32(p.bytes.data() + 4, covered));
        };
    };
    const Case cases[] = {
        {"as sealed", [](PacketBuffer&) {}, 13, true},
        {"one byte more received", [](PacketBuffer&) {}, 14, false},
        {"one byte less received", [](PacketBuffer&) {}, 12, false},
        {"marker 0", [](PacketBuffer& p) { p.bytes[6] = 0; }, 13, false},
        {"type changed", [](PacketBuffer& p) { p.bytes[7] = 8; }, 13, false},
        {"length one more", setLength(6), 13, false},
        {"size below the header", [](PacketBuffer&) {}, 7, false},
        {"size zero", [](PacketBuffer&) {}, 0, false},
        {"size negative", [](PacketBuffer&) {}, -1, false},
        // Each of these agrees with its size, marker and check value.
        {"negative length, 4 bytes received", forged(-4, 0), 4, false},
        {"negative length, nothing received", forged(-8, 0), 0, false},
        {"length past the datagram", forged(601, 605), 609, false},
        {"length far past the buffer", setLength(32767), 608, false},
    };
    for (const Case& c : cases) {
        PacketBuffer packet = sealed;
        c.change(packet);
        EXPECT_EQ(CheckPacket(packet, c.size), c.passes) << c.what;
    }
    // Any one flipped bit from offset 0 to the end of the payload is caught.
    for (size_t offset = 0; offset < 13; ++offset) {
        for (int bit = 0; bit < 8; ++bit) {
            PacketBuffer packet = sealed;
            packet.bytes[offset] ^= static_cast<uint8_t>(1 << bit);
            EXPECT_FALSE(CheckPacket(packet, 13)) << "offset " << offset << " bit " << bit;
        }
    }
    // Bytes behind the payload are not part of the datagram.
    PacketBuffer trailing = sealed;
    trailing.bytes[13] = 0xFF;
    EXPECT_TRUE(CheckPacket(trailing, 13));
}

TEST(PacketBuffer, ClearZeroesEveryByteWritePositionIncluded) {
    PacketBuffer packet = HelloPacket();
    SealPacket(packet);
    // Lies beyond the 608 bytes a datagram can fill, so clearing just the datagram part would
    // leave it behind.
    packet.bytes[612] = 0xAA;
    ClearPacket(packet);
    EXPECT_EQ(packet.bytes, PacketBuffer().bytes);
    EXPECT_EQ(packet.WritePosition(), 0u);
}

// ---- Start-up ----

TEST(MultiDataStartup, ClearsTheProcessPacketThenRunsTheInstalledCheck) {
    ResetMultiData();
    ProcessPacket().bytes.fill(0x5A);
    StartMultiData();  // no check installed: nothing else happens
    EXPECT_EQ(ProcessPacket().bytes, PacketBuffer().bytes);

    int calls = 0;
    // Dirtied again so that the hook can tell whether this second start cleared the packet before
    // calling it.
    ProcessPacket().bytes.fill(0x5A);
    SetSingleInstanceHook([&] {
        ++calls;
        EXPECT_EQ(ProcessPacket().bytes, PacketBuffer().bytes) << "cleared before the check";
    });
    StartMultiData();
    EXPECT_EQ(calls, 1);
    // Takes the hook out, so the next start leaves the count at 1. It is needed for later tests
    // too, as the hook refers to a local variable.
    ResetMultiData();
    StartMultiData();
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace core
