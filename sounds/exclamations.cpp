/*
 * Chooses and plays the short spoken reactions of characters to selection, orders and events.
 * SayExclamation applies the conditions for silence, ChooseExclamation maps a category and code to
 * an exclamation number and a speaker, and PlayExclamation resolves the person, the voice file and
 * the text before PlayExclamationSound starts the sound. A missing choice, record or file name
 * ends the path quietly. The exclamations share the engine slot and the dialogue record with the
 * mission dialogues, so the checks on playing lines and on DialogSoundId keep the two from talking
 * over each other.
 */
#include "sounds/exclamations.h"

#include <array>

#include "core/console_output.h"
#include "core/random_streams.h"
#include "engine/dialog_cells.h"
#include "engine/exclamation_switches.h"
#include "engine/sound_calls.h"
#include "engine/sound_system.h"
#include "platform/text.h"
#include "script/script_game_state.h"
#include "simulation/damage.h"
#include "sounds/dialog_lines.h"
#include "sounds/object_sounds.h"
#include "sounds/sound_volumes.h"
#include "world/character_names.h"
#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/rules_display_names.h"
#include "world/rules_effects.h"

namespace engine {
namespace {

using world::tclovek;
using world::tmapobject;

// Every draw of the exclamations: one machine's, never a stream of the game.
int32_t VoiceDraw(int32_t n) {
    return core::DrawRandomStream(core::RandomStreamOf::VoiceExclamations, n);
}

// The id of the object's line, and whether it still plays.
bool LinePlays(const tmapobject& object) {
    const int32_t id = object.sounds[world::SoundSlot::Engine];
    // An id may stay in the slot after its sound has ended, so a filled slot alone does not mean
    // that the object is speaking.
    return id != -1 && CurrentSoundCalls().IsPlaying(id);
}

bool IsFreeToSpeak(const tmapobject& object) {
    const tclovek* human = world::As<tclovek>(&object);
    // Anything that is not a human counts as free; a human must have more lives than SpeakingLives
    // and not be asleep.
    return human == nullptr || (human->lives > SpeakingLives && human->sleepTicks == 0);
}

const world::ExclamationRecord* ExclamationRecordOf(int32_t number) {
    // Numbers start at 1. Null for anything outside the range lets callers pass on a 0 or a bad
    // link without checking it first.
    if (number < 1 || number > world::MaxExclamation) return nullptr;
    return &world::Exclamations[static_cast<size_t>(number)];
}

bool HasNoOrders(const tmapobject& object) {
    return object.orders == nullptr;
}

// A human's answer to its selection: by its first order and where it is.
int32_t SelectedHumanExclamation(const tclovek& human) {
    // Only the first order is looked at, and these four letters win over the place. With another
    // order or none, the place decides: 1 outside, 3 in a vehicle, 5 in any other container.
    if (human.orders != nullptr) {
        switch (human.orders->letter) {
            case '%':
            case '&':
            case 'A':
            case '|': return 2;
            default: break;
        }
    }
    const tmapobject* container = human.container.get();
    if (container == nullptr) return 1;
    return world::As<world::tvehicle>(container) != nullptr ? 3 : 5;
}

std::optional<ExclamationChoice> SelectedExclamation(tmapobject& object) {
    if (auto* human = world::As<tclovek>(&object)) return ExclamationChoice{SelectedHumanExclamation(*human), human};
    if (auto* vehicle = world::As<world::tvehicle>(&object)) {
        // The control kind decides who answers. A remote vehicle without its operator stays silent
        // and does not fall back to a driver, and other kinds of control give no answer.
        if (vehicle->control == world::VehicleControl::Remote) {
            if (tclovek* op = vehicle->remoteOperator.get()) return ExclamationChoice{4, op};
        } else if (vehicle->control == world::VehicleControl::Manual) {
            if (tclovek* driver = vehicle->driver.get()) return ExclamationChoice{3, driver};
        }
        return std::nullopt;
    }
    if (auto* building = world::As<world::tbuilding>(&object)) {
        if (building->occupantCount == 0) return std::nullopt;
        // Occupants are numbered from 1: with three of them the draw of 0 to 2 picks 1 to 3.
        const int32_t pick = 1 + VoiceDraw(building->occupantCount);
        return ExclamationChoice{5, building->occupants[pick].get()};
    }
    return std::nullopt;
}

int32_t OrderedExclamation(int32_t letter) {
    switch (letter) {
        case '*':
        case 'A':
        case 'p':
        case '|': return 9;
        case 'B': return 10;
        case 'M':
        case 'a': return 7;
        case 'T': return 13;
        case 'i': return 12;
        case 'l': return 11;
        // Letters without a line of their own share this one.
        default: return 6;
    }
}

// A code of a list and the exclamation at the same place of the other; 0 when the code is not there.
template <size_t N>
int32_t ByCode(int32_t code, const std::array<int32_t, N>& codes, const std::array<int32_t, N>& numbers) {
    // The lists are matched by position, so an edit to one needs the same edit to the other. The
    // result 0 is later turned into silence.
    for (size_t i = 0; i < N; ++i)
        if (codes[i] == code) return numbers[i];
    return 0;
}

// (tick + factor x number) mod period = 0, in the wrapping arithmetic of the counters.
bool OnPeriod(const tmapobject& object, int32_t factor, int32_t period) {
    // Adding the object's number spreads the calls over the period, so that objects do not all
    // speak on the same tick. With factor 1 and period 30, object 7 is due at ticks 23, 53 and so
    // on. The sum is made unsigned because signed overflow would be undefined.
    const uint32_t value = static_cast<uint32_t>(world::CurrentTick) +
                           static_cast<uint32_t>(factor) * static_cast<uint32_t>(static_cast<int32_t>(object.id));
    return static_cast<int32_t>(value) % period == 0;
}

// A timed call of category 9: always when forced, else on its period at its chance.
bool TimedCall(const tmapobject& object, bool forced, int32_t factor, int32_t period, int32_t chance) {
    // Off the period nothing is drawn, so the chance applies once a period and not once a tick.
    return forced || (OnPeriod(object, factor, period) && VoiceDraw(100) < chance);
}

}  // namespace

std::optional<ExclamationChoice> ChooseExclamation(int32_t category, tmapobject& object, int32_t code, int32_t letter,
                                                   bool forced) {
    const bool free = IsFreeToSpeak(object);
    auto* human = world::As<tclovek>(&object);
    auto say = [&object](int32_t number, bool isForced) -> std::optional<ExclamationChoice> {
        // The number 0 stands for nothing to say, which lets a failed chance and an unknown code
        // share one path below.
        if (number == 0) return std::nullopt;
        return ExclamationChoice{number, &object, isForced};
    };
    switch (category) {
        case 0:
            if (!free) return std::nullopt;
            return SelectedExclamation(object);
        case 1: {
            if (object.lives <= 0) return std::nullopt;
            // Exactly one order in the queue. This case and code 2 both pass without the object
            // being free to speak, but a longer queue stays silent unless the code is 2.
            const bool oneOrder = object.orders != nullptr && object.orders->next == nullptr;
            if (!((free && HasNoOrders(object)) || oneOrder || code == 2)) return std::nullopt;
            const int32_t number = OrderedExclamation(letter);
            // Only number 9 is forced, so it is spoken even by the voices that PlayExclamation
            // otherwise mutes.
            return say(number, number == 9);
        }
        case 2:
            if (!free) return std::nullopt;
            // The chance is drawn only for an object without orders, and 30 of the 100 values
            // pass.
            if (code == 3) return say(HasNoOrders(object) && VoiceDraw(100) < 30 ? 16 : 0, false);
            if (code == 15) return say(18, false);
            if (code == 16) return say(VoiceDraw(100) < 30 ? 17 : 0, false);
            // Code 6 stands third and gives the third number, 25. Codes 10 and 11 share number 20,
            // and a code not listed, such as 7, gives silence.
            return say(ByCode<10>(code, {4, 5, 6, 8, 9, 10, 11, 12, 13, 14}, {24, 26, 25, 28, 27, 20, 20, 23, 21, 22}),
                       true);
        case 3:
            if (!free) return std::nullopt;
            return say(8, false);
        case 4:
            if (!free || human == nullptr) return std::nullopt;
            switch (human->humanClass) {
                case 1: return say(30, true);
                case 5: return say(31, true);
                case 8: return say(33, true);
                case 9: return say(32, true);
                default: return say(29, true);
            }
        case 5:
            if (!free || human == nullptr) return std::nullopt;
            return say(ByCode<4>(code, {20, 21, 22, 23}, {44, 46, 45, 47}), true);
        case 6:
            if (!free) return std::nullopt;
            return say(ByCode<5>(code, {24, 25, 26, 27, 28}, {41, 40, 39, 43, 42}), true);
        case 7:
            // Here forced lifts the condition of being free, unlike in category 9, where it only
            // skips the timing.
            if (!free && !forced) return std::nullopt;
            if (code == 3) return say(34, true);
            if (human == nullptr) return std::nullopt;
            return say(ByCode<3>(code, {17, 18, 19}, {35, 36, 37}), true);
        case 8:
            if (!free || object.lives <= 0) return std::nullopt;
            // Due every 30 ticks at a chance of one half, so about once in 60 ticks for each
            // object.
            return say(OnPeriod(object, 1, 30) && VoiceDraw(100) < 50 ? 15 : 0, false);
        case 9:
            if (!free) return std::nullopt;
            switch (code) {
                // Period and chance together set the pace: every 35 ticks at 10 percent is one
                // call in 350 ticks on average, and code 31 reaches the same average with 140
                // ticks at 40 percent.
                case 29: return say(TimedCall(object, forced, 34, 35, 10) ? 48 : 0, true);
                case 30: return say(49, true);
                case 31: return say(TimedCall(object, forced, 1, 140, 40) ? 50 : 0, true);
                case 32:
                case 33: return say(TimedCall(object, forced, 34, 350, 40) ? (code == 32 ? 51 : 52) : 0, true);
                case 34: return say(TimedCall(object, forced, 34, 525, 2) ? 38 : 0, false);
                case 35: return say(53, true);
                default: return std::nullopt;
            }
        default: return std::nullopt;
    }
}

void SayExclamation(int32_t category, tmapobject* object, int32_t code, int32_t letter, bool forced) {
    if (world::GameStateLoading) return;
    if (world::CreatingObject && !sim::VoicePriorityCall) return;
    if (ExclamationsOff) return;
    // VideoExclamations lifts both conditions here, but PlayExclamationSound tests stopTalking
    // again, so that one still silences the voice.
    if (!VideoExclamations && (zorl::ScriptGameState.stopTalking || zorl::ScriptGameState.inGameVideo)) return;
    if (world::CurrentTick < FirstSpeakingTick) return;
    // A marked dialogue speaker silences the exclamations of every object while its line plays.
    // Once the line is over the mark has no effect, even before it is cleared.
    if (const tmapobject* marked = world::ObjectAt(MarkedDialogSpeaker); marked != nullptr && LinePlays(*marked))
        return;
    if (object == nullptr) return;
    if (world::As<tclovek>(object) != nullptr) {
        const int32_t type = world::HumanClassType(object);
        if (type < 1 || type > 6) return;
        // A human's playing line is not interrupted, except by category 8. Vehicles and buildings
        // skip this test, so an exclamation through them can cut off the line of the person who
        // speaks for them.
        if (category != 8 && LinePlays(*object)) return;
    }
    if (const std::optional<ExclamationChoice> choice = ChooseExclamation(category, *object, code, letter, forced))
        PlayExclamation(choice->number, choice->speaker, choice->forced);
}

void PlayExclamation(int32_t number, tmapobject* object, bool forced) {
    tmapobject* speaker = object;
    if (auto* vehicle = world::As<world::tvehicle>(object)) {
        // A vehicle has no voice of its own: the driver speaks for it, or the remote operator when
        // there is no driver.
        speaker = vehicle->driver.get();
        if (speaker == nullptr) speaker = vehicle->remoteOperator.get();
    }
    tclovek* human = world::As<tclovek>(speaker);
    if (human == nullptr) return;
    if (!forced && (human->voice == MutedVoiceA || human->voice == MutedVoiceB)) return;

    const ExclamationFile file = ExclamationFileName(number, human->voice);
    // The record is looked up by the number that came back, not the one passed in. When a link led
    // to another exclamation, that one's enemy, display and log settings apply.
    const world::ExclamationRecord* said = ExclamationRecordOf(file.number);
    if (said == nullptr) return;
    // The player's own people are heard, unless the side is 0; others only when the record allows
    // it for enemies.
    const bool heard = (human->side == world::PlayerSide && human->side != 0) || said->enemy;
    if (!heard) return;
    // This has to be read before the sound starts, because PlayExclamationSound may itself fill
    // DialogSoundId. A record already in use keeps its subtitle.
    const bool subtitle = said->display && DialogSoundId == -1;
    if (file.name.empty()) return;

    const world::tExclamationsText* found = world::FindExclamationText(std::string(ExclamationTextPrefix) + file.name);
    // A missing text does not stop the voice; it only leaves the subtitle empty and the log
    // without an entry.
    const std::u16string text = found != nullptr ? found->text : std::u16string();
    PlayExclamationSound(*human, file.name, text, subtitle);
    if (!text.empty() && said->log)
        core::ConsoleWrite(platform::Utf16ToUtf8(world::CharacterDisplayName(human->name.str())) + ": " +
                           platform::Utf16ToUtf8(text));
}

int32_t PickExclamationVariant(int32_t number) {
    const world::ExclamationRecord* e = ExclamationRecordOf(number);
    switch (e != nullptr ? e->groupCount : 0) {
        case 1: return 1;
        case 2: return VoiceDraw(100) < 67 ? 1 : 2;
        case 3: {
            const int32_t r = VoiceDraw(100);
            // Draws 0 to 49 give variant 1, 50 to 82 variant 2 and 83 to 99 variant 3: 50, 33 and
            // 17 percent. With two variants the split is 67 to 33.
            return r < 50 ? 1 : r < 83 ? 2 : 3;
        }
        default: return 0;
    }
}

ExclamationFile ExclamationFileName(int32_t number, int32_t voice) {
    ExclamationFile none{{}, number};
    const std::string voiceName = VoiceName(voice);
    if (voiceName.empty()) return none;
    int32_t variant = PickExclamationVariant(number);
    // A variant above 0 also proves that the number is in range, since PickExclamationVariant
    // checks it; the indexing below relies on that.
    if (variant == 0) return none;

    const world::ExclamationRecord& own = world::Exclamations[static_cast<size_t>(number)];
    const auto& pairs = own.items[static_cast<size_t>(variant - 1)];
    size_t position = 0;
    while (position < pairs.size() && pairs[position].voice != voice) ++position;
    if (position == pairs.size()) return none;

    const world::ExclamationRecord* named = &own;
    // A link makes this voice borrow another exclamation. If number 12 links to 9, the code and
    // the returned number are those of 9, and the variant is drawn anew because 9 may have a
    // different count.
    if (const int32_t r = pairs[position].link; r != 0) {
        if (r < 1 || r > world::ExclamationCount) return none;
        none.number = r;
        variant = PickExclamationVariant(r);
        if (variant == 0) return none;
        named = &world::Exclamations[static_cast<size_t>(r)];
        // Links go one step only: a borrowed entry that links on gives no name. The position found
        // in the first list is reused here, so both lists must keep their voices in the same
        // order.
        if (named->items[static_cast<size_t>(variant - 1)][position].link != 0) return none;
    }
    // A code "Ab", a voice "V1" and variant 2 give "Ab-V1-2"; the folder and the ending are added
    // when it is played.
    return {named->code + "-" + voiceName + "-" + std::to_string(variant), none.number};
}

std::string VoiceName(int32_t voice) {
    for (int32_t i = 1; i <= world::VoiceCount; ++i) {
        const world::VoiceItem& item = world::VoiceItems[static_cast<size_t>(i)];
        // The voice is matched by its number field, not by its place in the table, and an unknown
        // one gives an empty name that ends the search for a file.
        if (item.number == voice) return item.name;
    }
    return {};
}

std::string_view ExclamationFolder(int32_t nation) {
    switch (nation) {
        case 1:
        case 2: return "AM\\Exclamations\\";
        case 3: return "RU\\Exclamations\\";
        default: return "Nature\\";
    }
}

void PlayExclamationSound(tmapobject& speaker, std::string_view file, std::u16string_view text, bool subtitle) {
    if (zorl::ScriptGameState.stopTalking || world::As<tclovek>(&speaker) == nullptr) return;
    SoundCalls& calls = CurrentSoundCalls();
    int32_t& slot = speaker.sounds[world::SoundSlot::Engine];
    // The old line must stop before the slot is overwritten, since its id would be lost and the
    // sound could no longer be stopped through the speaker.
    if (LinePlays(speaker)) calls.Stop(slot, false);

    const std::string name = DialogFileName(std::string(ExclamationFolder(speaker.nation)) + std::string(file));
    int32_t id = 0;
    if (file != SilentLineName && calls.PackHolds(name)) {
        // The player's side is heard at speech volume wherever the view is; others sound from
        // their own position at effects volume. As the id goes into the engine slot,
        // UpdateSoundListener keeps moving the sound with a placed speaker.
        if (speaker.side == world::PlayerSide) {
            id = calls.Play(name, false, SpeechVolume, false);
        } else {
            const ObjectSoundPosition at = SoundPositionOf(speaker);
            id = calls.PlayAt(name, at.x, at.y, false, EffectsVolume, false);
        }
    } else {
        id = calls.AddTimedId(SilentLineMsPerCharacter * static_cast<int32_t>(text.size()) + SilentLineExtraMs);
    }

    slot = id;
    // Without a subtitle the dialogue record stays untouched, so a running dialogue line keeps its
    // id, speaker and text.
    if (subtitle) {
        DialogSoundId = id;
        DialogSpeaker = speaker.id;
        DialogText = CleanDialogText(text);
        DialogSubtitleShown = false;
    }
    MarkedDialogSpeaker = 0;
}

}  // namespace engine
