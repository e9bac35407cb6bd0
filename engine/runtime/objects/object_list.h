// Typed objects, and the list of them that a file is read into or written from.
#pragma once

#include <string_view>

#include "runtime/objects/owned.h"
#include "zyn/objects.h"

namespace zyn {

struct ObjectDeleter {
    void operator()(typedObject* object) const { objDestroy(nullptr, object); }
};
using ObjectPtr = std::unique_ptr<typedObject, ObjectDeleter>;

// Takes over a record as it is.
ObjectPtr adoptObject(const objType& type, void* record);

// Takes over a record, or makes one, and allocates the arrays that it lacks. On failure a given record stays the
// caller's.
ObjectPtr objNew(zynSession_t* session, const objType& type, void* record);

// A deep copy, or null.
ObjectPtr objClone(zynSession_t* session, const typedObject& object);

// The object's record if it is of this type and still there; otherwise null.
template <class Record>
Record* recordAs(const typedObject& object) {
    return object.type == &typeOf<Record>() ? static_cast<Record*>(object.data) : nullptr;
}

// Likewise, but takes the record out of the object.
template <class Record>
Owned<Record> takeRecord(typedObject& object) {
    Owned<Record> record(recordAs<Record>(object));
    if (record) object.data = nullptr;
    return record;
}

// Owns a linked objList with its objects.
class ObjectList {
public:
    class Iterator {
    public:
        explicit Iterator(const objList* node) : node_(node) {}
        typedObject& operator*() const { return *node_->object; }
        void operator++() { node_ = node_->next; }
        bool operator==(const Iterator&) const = default;

    private:
        const objList* node_;
    };

    ObjectList() = default;
    explicit ObjectList(objList* head);
    ObjectList(ObjectList&& other) noexcept { *this = std::move(other); }
    ObjectList& operator=(ObjectList&& other) noexcept;
    ~ObjectList();

    void append(ObjectPtr object);

    template <class Record>
    void append(Owned<Record> record) {
        append(adoptObject(typeOf<Record>(), record.release()));
    }

    // The first record of this type, or null.
    template <class Record>
    Record* find() const {
        for (const typedObject& object : *this) {
            if (auto* record = recordAs<Record>(object)) return record;
        }
        return nullptr;
    }

    // The first keyed record of this type with this key, or null.
    template <class KeyedRecord>
    KeyedRecord* findKeyed(std::string_view key) const {
        for (const typedObject& object : *this) {
            if (auto* record = recordAs<KeyedRecord>(object); record && record->hasKey(key)) return record;
        }
        return nullptr;
    }

    bool empty() const { return !head_; }
    Iterator begin() const { return Iterator(head_); }
    Iterator end() const { return Iterator(nullptr); }

    const objList* get() const { return head_; }
    [[nodiscard]] objList* release();

private:
    objList* head_ = nullptr;
    objList* tail_ = nullptr;
};

}  // namespace zyn
