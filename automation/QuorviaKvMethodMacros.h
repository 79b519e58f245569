#pragma once
// Helpers for reading the rows of QuorviaKvMethods.def: QUORVIA_KV_MAP(m, separator, count,
// (d, t, n)...) applies the macro m to each parameter tuple, with separator() between them, so
// one row gives a parameter list, a list of names or a signature text.
#define QUORVIA_KV_CAT_(a, b) a##b
#define QUORVIA_KV_CAT(a, b) QUORVIA_KV_CAT_(a, b)
#define QUORVIA_KV_COMMA() ,
#define QUORVIA_KV_NOTHING()
#define QUORVIA_KV_MAP(m, s, count, ...) QUORVIA_KV_CAT(QUORVIA_KV_MAP_, count)(m, s, __VA_ARGS__)
#define QUORVIA_KV_MAP_0(m, s, ...)
#define QUORVIA_KV_MAP_1(m, s, a) m a
#define QUORVIA_KV_MAP_2(m, s, a, ...) m a s() QUORVIA_KV_MAP_1(m, s, __VA_ARGS__)
#define QUORVIA_KV_MAP_3(m, s, a, ...) m a s() QUORVIA_KV_MAP_2(m, s, __VA_ARGS__)
#define QUORVIA_KV_MAP_4(m, s, a, ...) m a s() QUORVIA_KV_MAP_3(m, s, __VA_ARGS__)
#define QUORVIA_KV_MAP_5(m, s, a, ...) m a s() QUORVIA_KV_MAP_4(m, s, __VA_ARGS__)
#define QUORVIA_KV_MAP_6(m, s, a, ...) m a s() QUORVIA_KV_MAP_5(m, s, __VA_ARGS__)
#define QUORVIA_KV_MAP_7(m, s, a, ...) m a s() QUORVIA_KV_MAP_6(m, s, __VA_ARGS__)
#define QUORVIA_KV_MAP_8(m, s, a, ...) m a s() QUORVIA_KV_MAP_7(m, s, __VA_ARGS__)
#define QUORVIA_KV_MAP_9(m, s, a, ...) m a s() QUORVIA_KV_MAP_8(m, s, __VA_ARGS__)
#define QUORVIA_KV_MAP_10(m, s, a, ...) m a s() QUORVIA_KV_MAP_9(m, s, __VA_ARGS__)

// A parameter's type in C and C++, from its direction and kind.
#define QUORVIA_KV_CTYPE(d, t, n) QUORVIA_KV_CTYPE_##d##_##t
#define QUORVIA_KV_CTYPE_IN_LONG int32_t
#define QUORVIA_KV_CTYPE_IN_SHORT int16_t
#define QUORVIA_KV_CTYPE_IN_FLOAT float
#define QUORVIA_KV_CTYPE_IN_STRING const char*
#define QUORVIA_KV_CTYPE_OUT_LONG int32_t*
#define QUORVIA_KV_CTYPE_OUT_SHORT int16_t*
#define QUORVIA_KV_CTYPE_OUT_FLOAT float*
#define QUORVIA_KV_CTYPE_OUT_STRING char**
#define QUORVIA_KV_CTYPE_OUT_ARRAY QuorviaKvArray**
// "type name", and "name" alone.
#define QUORVIA_KV_PARAM(d, t, n) QUORVIA_KV_CTYPE(d, t, n) n
#define QUORVIA_KV_NAME(d, t, n) n
// The bus's type code and direction of a parameter.
#define QUORVIA_KV_BUSTYPE(d, t, n) QUORVIA_KV_BUSTYPE_##t
#define QUORVIA_KV_BUSTYPE_LONG "i"
#define QUORVIA_KV_BUSTYPE_SHORT "n"
#define QUORVIA_KV_BUSTYPE_FLOAT "d"
#define QUORVIA_KV_BUSTYPE_STRING "s"
#define QUORVIA_KV_BUSTYPE_ARRAY "ad"
#define QUORVIA_KV_DIRECTION(d, t, n) QUORVIA_KV_DIRECTION_##d
#define QUORVIA_KV_DIRECTION_IN "in"
#define QUORVIA_KV_DIRECTION_OUT "out"
