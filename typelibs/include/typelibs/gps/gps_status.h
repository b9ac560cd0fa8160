// The GPS component's status interfaces, as other components look them up through the host.
#pragma once

#include <plat/com/guid.h>
#include <plat/com/unknown.h>

inline constexpr IID IID_IQuorvel_GPS_Status = {0xB73C51F1, 0xC296, 0x11D2, {0xB1, 0xC6, 0x00, 0x90, 0x27, 0x0F, 0xAE, 0xEF}};
inline constexpr IID IID_IQuorvel_GPS_Advanced = {0xCA702421, 0xC296, 0x11D2, {0xB1, 0xC6, 0x00, 0x90, 0x27, 0x0F, 0xAE, 0xEF}};

struct IQuorvel_GPS_Status : IUnknown {};  // methods come with the module that uses them

struct IQuorvel_GPS_Advanced : IUnknown {};  // methods come with the module that uses them
