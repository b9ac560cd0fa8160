// The GPS component's status interfaces, as other components look them up through the host.
#pragma once

#include <plat/com/guid.h>
#include <plat/com/unknown.h>

inline constexpr IID IID_IQuorvel_GPS_Status = {0xB73C51F1, 0xC296, 0x11D2, {0xB1, 0xC6, 0x00, 0x90, 0x27, 0x0F, 0xAE, 0xEF}};
inline constexpr IID IID_IQuorvel_GPS_Advanced = {0xCA702421, 0xC296, 0x11D2, {0xB1, 0xC6, 0x00, 0x90, 0x27, 0x0F, 0xAE, 0xEF}};
// Declared by the type library beside the two above and not implemented by the GPS object (its
// QueryInterface refuses them). Assigned by this project.
inline constexpr IID IID_IQuorvel_GPS_Status_Metric = {0xD4577E04, 0xAE0F, 0x4E50, {0x99, 0xB2, 0x33, 0x1B, 0x75, 0x08, 0x61, 0x72}};
inline constexpr IID IID_IQuorvel_GPS_Advanced_Metric = {0xFD6D3B97, 0x20E0, 0x4839, {0xBC, 0xB4, 0xE6, 0x72, 0xC3, 0x18, 0xAE, 0x2B}};

struct IQuorvel_GPS_Status : IUnknown {};  // methods come with the module that uses them

struct IQuorvel_GPS_Advanced : IUnknown {};  // methods come with the module that uses them
