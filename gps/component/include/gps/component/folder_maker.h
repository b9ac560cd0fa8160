// Making a folder with every missing level above it. The component's automatic log and the GPS Log and
// Average panes make their log folders with it; each shows its own message when it fails.
#pragma once

namespace gps::component {

// Creates every missing folder of `path` from the top down ("/" and "\" alike; the root and a drive
// such as "C:" are never made). True when `path` is a folder afterwards; false for a null or empty path,
// when a part of it is a file, or when a level cannot be made. Shows nothing.
bool MakeFolderPath(const char* path);

}  // namespace gps::component
