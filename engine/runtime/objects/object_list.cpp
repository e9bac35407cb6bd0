/*
 * Pairs records with their types and chains the pairs into a list that owns them. head_ and tail_
 * are either both null or the two ends of one chain, which lets append add a node without a walk.
 */
#include "runtime/objects/object_list.h"

namespace zyn {

ObjectPtr adoptObject(const objType& type, void* record) {
    return ObjectPtr(makeHeap<typedObject>(typedObject{record, &type}).release());
}

ObjectPtr objNew(zynSession_t* session, const objType& type, void* record) {
    void* created = objDataCreate(session, type, record, Keep::kArrays);
    return created ? adoptObject(type, created) : nullptr;
}

ObjectPtr objClone(zynSession_t* session, const typedObject& object) {
    void* copy = objDataClone(session, *object.type, object.data);
    return copy ? adoptObject(*object.type, copy) : nullptr;
}

ObjectList::ObjectList(objList* head) : head_(head), tail_(head) {
    while (tail_ && tail_->next) tail_ = tail_->next;
}

// The old chain passes to `other` and is freed when that is destroyed.
ObjectList& ObjectList::operator=(ObjectList&& other) noexcept {
    std::swap(head_, other.head_);
    std::swap(tail_, other.tail_);
    return *this;
}

ObjectList::~ObjectList() {
    while (head_) {
        const HeapPtr<objList> node(std::exchange(head_, head_->next));
        objDestroy(nullptr, node->object);
    }
}

void ObjectList::append(ObjectPtr object) {
    objList* node = makeHeap<objList>(objList{object.release(), nullptr}).release();
    (tail_ ? tail_->next : head_) = node;
    tail_ = node;
}

objList* ObjectList::release() {
    // With the old tail kept, a later append would link onto a node that the caller now owns.
    tail_ = nullptr;
    return std::exchange(head_, nullptr);
}

}  // namespace zyn

int objDestroy(zynSession_t* session, typedObject* object) {
    const zyn::HeapPtr<typedObject> handle(object);
    // An object without a record, as takeRecord leaves it, counts as success.
    return !object || !object->data || zyn::objDataDestroy(session, *object->type, object->data) ? 0 : 1;
}
