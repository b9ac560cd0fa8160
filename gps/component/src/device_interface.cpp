// IQuorvel_GPS_Device: the receiver device list as GPS_Device records (texts as new BSTRs).
#include <gps/component/gps_system.h>

#include <cstring>

namespace gps::component {

namespace {

// The record is zeroed after its strings are freed, so clearing it twice does no harm:
// SysFreeString accepts null.
void FreeDevice(GPS_Device* d) {
  SysFreeString(d->name);
  SysFreeString(d->settings);
  SysFreeString(d->instructions);
  std::memset(d, 0, sizeof *d);
}

// Gives FreeDevice the untyped signature the array expects for clearing an element.
void ClearDeviceElement(void* element) { FreeDevice(static_cast<GPS_Device*>(element)); }

// The old string pointers are overwritten, not freed, so the record must not own strings on entry.
// The new BSTRs belong to whoever holds the record.
void FillDevice(const GpsDeviceEntry& e, GPS_Device* d) {
  d->name = plat::bstr_from_cp1252(e.name);
  d->make = e.make;
  d->settings = plat::bstr_from_cp1252(e.settings);
  d->flags = e.flags;
  d->instructions = plat::bstr_from_cp1252(e.instructions);
  d->waypointmax = e.waypointMax;
  d->comport = e.comPort;
}

// A null text stands for "no change".
std::string TextOrNoCopy(BSTR text) { return text ? plat::bstr_to_cp1252(text) : std::string(kNoCopy); }

}  // namespace

// The array goes both ways: a null *devices gets a new array, while an existing one is reused and
// resized to the number of entries.
HRESULT CGpsSystem::GetDeviceList(SAFEARRAY** devices) {
  if (!devices) return E_FAIL;
  return plat::com_guard([&] {
    const ULONG count = static_cast<ULONG>(m_deviceList.GetCount());
    if (!*devices) {
      *devices = SafeArrayCreateVector1(sizeof(GPS_Device), 0, &ClearDeviceElement);
      if (!*devices) return E_OUTOFMEMORY;
    }
    // The records are written through a cast, so an array with another element size is refused
    // before anything in it changes.
    if (SafeArrayElementSize(*devices) != sizeof(GPS_Device)) return E_INVALIDARG;
    // Every element is rewritten: what the array held first is cleared.
    HRESULT hr = SafeArrayRedim1(*devices, 0);
    if (SUCCEEDED(hr)) hr = SafeArrayRedim1(*devices, count);
    if (FAILED(hr)) return hr;
    for (ULONG i = 0; i < count; ++i) {
      FillDevice(*m_deviceList.GetAt(static_cast<int32_t>(i)), static_cast<GPS_Device*>(SafeArrayElement(*devices, i)));
    }
    return S_OK;
  });
}

// Null texts become kNoCopy, which UpdateDevice skips, so a caller can change one field and keep
// the others. An unknown make returns E_FAIL before SelectMake, and the selection stays as it was.
HRESULT CGpsSystem::SaveDevice(GPS_Device device) {
  return plat::com_guard([&] {
    GpsDeviceEntry entry;
    entry.name = TextOrNoCopy(device.name);
    entry.make = device.make;
    entry.settings = TextOrNoCopy(device.settings);
    entry.flags = device.flags;
    entry.instructions = TextOrNoCopy(device.instructions);
    entry.waypointMax = device.waypointmax;
    entry.comPort = device.comport;
    if (m_deviceList.UpdateDevice(entry) != 0) return E_FAIL;
    SelectMake(device.make);
    return S_OK;
  });
}

// The record is written only when the make is found; with E_FAIL it is left untouched.
HRESULT CGpsSystem::GetDevice(LONG make, GPS_Device* device) {
  if (!device) return E_POINTER;
  return plat::com_guard([&] {
    const GpsDeviceEntry* e = m_deviceList.FindByMake(make);
    if (!e) return E_FAIL;
    FillDevice(*e, device);
    return S_OK;
  });
}

// The null check is left to GetDevice, and a selected make that is not in the list gives E_FAIL.
HRESULT CGpsSystem::GetSelectedDevice(GPS_Device* device) { return GetDevice(m_state.SelectedDevice, device); }

HRESULT CGpsSystem::GetSelectedDeviceMake(LONG* make) {
  if (!make) return E_POINTER;
  *make = m_state.SelectedDevice;
  return S_OK;
}

}  // namespace gps::component
