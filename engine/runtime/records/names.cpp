/*
 * Describes the names object and its parts to the catalogue, in the current layout and two earlier
 * ones. One template covers the phone record with or without its context table, and another covers
 * the object around either kind of phone. The oldest layout is given as text.
 */
#include "runtime/records/names.h"

#include "runtime/records/families.h"
#include "runtime/records/schema.h"

namespace zyn {
namespace {

// The members belong to the NamesLayout base, while the type name belongs to the struct derived
// from it, so the caller passes the name in.
template <class Phone>
void describeLayout(Catalogue& catalogue, const char* name) {
    using R = NamesLayout<Phone>;
    // The max-model states have no count of their own. With 100 real, 20 tied and 5 extra states
    // they start at 125, and a stateCount of 130 leaves five of them.
    catalogue.add<R>({&R::phoneCount,
                      &R::mapCount,
                      {&R::phones, &R::phoneCount},
                      {&R::maps, &R::mapCount},
                      &R::phoneNamesSize,
                      {&R::phoneNames, &R::phoneNamesSize},
                      &R::silenceCategory,
                      &R::stateCount,
                      {&R::stateNameOffsets, &R::stateCount},
                      &R::stateNamesSize,
                      {&R::stateNames, &R::stateNamesSize},
                      &R::tiedCount,
                      {&R::tiedTargets, &R::tiedCount},
                      &R::realCount,
                      &R::extraCount},
                     name);
}

// The table form's members follow those of the list form, so tableFields is empty for ListPhone.
template <class R, class... Fields>
void describePhone(Catalogue& catalogue, Fields... tableFields) {
    catalogue.add<R>({&R::leftCount,
                      &R::rightCount,
                      &R::centreState,
                      &R::spareWord,
                      &R::minDuration,
                      &R::maxDuration,
                      &R::nameOffset,
                      {&R::leftStates, &R::leftCount},
                      {&R::rightStates, &R::rightCount},
                      tableFields...});
}

}  // namespace

void describeNamesRecords(Catalogue& catalogue) {
    describePhone<ListPhone>(catalogue);
    {
        using R = Triphone;
        // The counted array is spelled out as a Field because a braced pair gives a parameter pack
        // no type to deduce.
        describePhone<R>(catalogue, &R::positionCount, &R::contextStateCount,
                         Field<R>(&R::contextStates, &R::contextStateCount));
    }
    {
        using R = PhoneMap;
        catalogue.add<R>({&R::nameOffset, &R::phone, &R::minDuration, &R::maxDuration});
    }
    describeLayout<Triphone>(catalogue, kTypeName<descript3>);
    describeLayout<ListPhone>(catalogue, kTypeName<descript2>);
    // These are the first eleven fields of the later layouts, up to the state names, with no tied,
    // real or extra counts. The brackets give count positions: i32[7] has one name offset for each
    // state counted by field 7.
    catalogue.addListed("nn/descript", "i16 i16 nn/phone[0] nn/map[1] i32 u8[4] i16 i16 i32[7] i32 u8[9]");
}

}  // namespace zyn
