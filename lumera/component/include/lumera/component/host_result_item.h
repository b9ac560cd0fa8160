// The host's result item as the dispatcher uses it before the result handling declares it in full: its
// position is the twenty-second own method. The panes pass items as 32-bit item values (the pointer).
#pragma once

#include <lumera/packed_points.h>
#include <plat/com/unknown.h>

namespace lumera {

struct HostResultItem : IUnknown {
  virtual HRESULT Entry3() = 0;
  virtual HRESULT Entry4() = 0;
  virtual HRESULT Entry5() = 0;
  virtual HRESULT Entry6() = 0;
  virtual HRESULT Entry7() = 0;
  virtual HRESULT Entry8() = 0;
  virtual HRESULT Entry9() = 0;
  virtual HRESULT Entry10() = 0;
  virtual HRESULT Entry11() = 0;
  virtual HRESULT Entry12() = 0;
  virtual HRESULT Entry13() = 0;
  virtual HRESULT Entry14() = 0;
  virtual HRESULT Entry15() = 0;
  virtual HRESULT Entry16() = 0;
  virtual HRESULT Entry17() = 0;
  virtual HRESULT Entry18() = 0;
  virtual HRESULT Entry19() = 0;
  virtual HRESULT Entry20() = 0;
  virtual HRESULT Entry21() = 0;
  virtual HRESULT Entry22() = 0;
  virtual HRESULT Entry23() = 0;
  virtual HRESULT GetPoint(PackedPoint* point) = 0;
};

}  // namespace lumera
