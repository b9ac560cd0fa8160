// The one errno -> Win32 error table of the layer.
#include <cerrno>

#include <plat/base/winerror.h>

namespace plat {

// The kind changes the answer only for EEXIST, EIO and codes without a case of their own.
DWORD win32_from_errno(int err, IoKind kind) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    // EEXIST gives ERROR_FILE_EXISTS for CreateNew and ERROR_ALREADY_EXISTS for the other kinds.
    case EEXIST: return kind == IoKind::CreateNew ? ERROR_FILE_EXISTS : ERROR_ALREADY_EXISTS;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EIO: return kind == IoKind::Write ? ERROR_WRITE_FAULT : ERROR_READ_FAULT;
    default: break;
  }
  // Codes without a case end here, so an unknown failure still comes out as an error: EPIPE gives
  // ERROR_WRITE_FAULT for Write, and ERROR_ACCESS_DENIED when the kind is neither Read nor Write.
  if (kind == IoKind::Read) return ERROR_READ_FAULT;
  if (kind == IoKind::Write) return ERROR_WRITE_FAULT;
  return ERROR_ACCESS_DENIED;
}

}  // namespace plat
