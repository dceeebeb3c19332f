#pragma once
// Asking an object by an interface GUID known only at run time (a kind's), where query<I> needs
// the interface's type.
#include "Interface.h"

namespace zq {

// Whether obj answers iid; the reference the answer carries is dropped at once. False for null.
template <class T> bool answers(T *obj, const Guid &iid)
{
    if (!obj)
        return false;
    void *p = nullptr;
    if (obj->queryInterface(iid, &p) != S_OK || !p)
        return false;
    static_cast<IInterface *>(p)->release();
    return true;
}

} // namespace zq
