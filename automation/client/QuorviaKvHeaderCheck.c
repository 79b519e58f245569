/* The C form of IQuorvia_KV.h against the method table: each function of the table sits at
 * (position + 2) pointers (after QueryInterface, AddRef and Release) and has the table's types,
 * with the object first. Checked when the library is compiled; it adds no code. */
#include <stddef.h>

#include "automation/QuorviaKvMethodMacros.h"
#include "automation/client/IQuorvia_KV.h"

#define QUORVIA_KV_LEADING_CTYPE(d, t, n) , QUORVIA_KV_CTYPE(d, t, n)
#define QUORVIA_KV_METHOD(position, name, count, ...)                                                                 \
    _Static_assert(offsetof(IQuorvia_KVVtbl, name) == ((position) + 2) * sizeof(void*), #name " is out of place");    \
    _Static_assert(                                                                                                   \
        _Generic(((IQuorvia_KVVtbl*)0)->name,                                                                         \
                 QuorviaKvResult(*)(IQuorvia_KV * QUORVIA_KV_MAP(QUORVIA_KV_LEADING_CTYPE, QUORVIA_KV_NOTHING, count, \
                                                                 __VA_ARGS__)) : 1,                                   \
                 default : 0),                                                                                        \
        #name " has other types");
#include "automation/QuorviaKvMethods.def"
#undef QUORVIA_KV_METHOD

_Static_assert(sizeof(IQuorvia_KVVtbl) == 183 * sizeof(void*), "the table holds 180 methods after IUnknown's three");
