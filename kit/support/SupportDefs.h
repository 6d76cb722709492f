// Fixed-size integer types, time and status types shared by every kit.
#ifndef KIT_SUPPORT_DEFS_H
#define KIT_SUPPORT_DEFS_H

#include <cstddef>
#include <cstdint>
#include <sys/types.h> // ssize_t

#include <Errors.h>

typedef std::int8_t int8;
typedef std::uint8_t uint8;
typedef std::int16_t int16;
typedef std::uint16_t uint16;
typedef std::int32_t int32;
typedef std::uint32_t uint32;
typedef std::int64_t int64;
typedef std::uint64_t uint64;

typedef int32 status_t;   // B_OK or one of the error codes of Errors.h
typedef int64 bigtime_t;  // microseconds
typedef uint32 type_code; // four-character type code, TypeConstants.h
typedef int32 thread_id;  // kit thread number; 0 is no thread

const bigtime_t B_INFINITE_TIMEOUT = INT64_MAX;

// Microseconds on a monotonic clock (not the time of day).
bigtime_t system_time();

#endif
