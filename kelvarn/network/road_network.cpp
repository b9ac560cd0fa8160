/*
 * Reads a road network, cut into tiles, from a folder of packed binary files and answers lookups
 * on it: nodes by number or position, links, names, shapes, IDs, and the nearest node or link.
 * Open has to succeed first, since it fills the tile directory and the counts that later checks
 * compare against. A point gives a tile key, the key a directory entry, the entry a block of
 * nodes, and a node its run of links. File bytes pass through one window per file, and decoded
 * blocks stay cached until they are replaced or Close drops them. Failures come back as false,
 * empty or zero results.
 */
#include <kelvarn/road_network.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

#include <kelvarn/geometry.h>
#include <plat/mfc/exceptions.h>
#include <plat/sys/fs.h>
#include <plat/sys/memfile.h>

namespace kelvarn {

namespace {

// Sizes on disk, without padding: a node is three 32-bit words (12), a link 4 + 2 + 2 + 2 + 1
// bytes (11), a tile entry 4 + 4 + 2 + 4 + 2 + 2 bytes (18). The decoders step by these sizes and
// not by sizeof of the structs in memory.
constexpr uint32_t kNodeRecordSize = 12;
constexpr uint32_t kLinkRecordSize = 11;
constexpr uint32_t kTileEntrySize = 18;
// Starting value for a minimum over distances: a measured distance below it replaces it.
constexpr uint32_t kUnreachable = 0xFFFFFFFFu;

// Builds the value byte by byte, lowest byte first, so neither the alignment of p nor the byte
// order of the machine matters. The bytes 01 02 00 00 give 1 + 2 * 256 = 513.
uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 511 characters is cut off, so a very long path shortens the message instead of
// overrunning the buffer.
std::string Format(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

class PlatformFiles final : public NetworkFileSystem {
 public:
  std::unique_ptr<CFile> OpenRead(const std::string& path, std::string* error) override {
    auto f = std::make_unique<CFile>();
    // Open fills in this local object on failure instead of throwing, so it needs no Delete,
    // unlike the exceptions caught by pointer further down.
    CFileException e;
    if (!f->Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &e)) {
      char text[256] = {};
      e.GetErrorMessage(text, sizeof text);
      *error = path + ": cannot open (" + text + ")";
      return nullptr;
    }
    return f;
  }
};

// Metres from p to the segment a-b: to the foot of the perpendicular, or to the end it falls on.
uint32_t SegmentMetres(const geoPoint& p, const geoPoint& a, const geoPoint& b) {
  uint32_t m = 0;
  SegmentDistance(a, b, p, nullptr, &m);
  return m;
}

}  // namespace

// Looks up the bare file name and ignores the folder: for "net\Edges.dat" the key is "Edges.dat".
// Both kinds of slash are accepted because FilePath joins with a backslash while the folder itself
// may contain forward slashes.
std::unique_ptr<CFile> MemoryFileSystem::OpenRead(const std::string& path, std::string* error) {
  size_t slash = path.find_last_of("\\/");
  auto it = files.find(slash == std::string::npos ? path : path.substr(slash + 1));
  if (it == files.end()) {
    *error = path + ": cannot open (not found)";
    return nullptr;
  }
  return std::make_unique<CMemFile>(it->second);
}

// Compares lengths only, so it can run before a record is read. Each node needs 8 bytes in
// NodeIDs.dat: a Nodes.dat of 36 bytes holds 3 nodes and calls for exactly 24 bytes there.
// NameShap.dat has blocks of varying size and is checked against the tile directory instead. An
// empty result means the lengths agree.
std::vector<std::string> NetworkLengthProblems(const NetworkFileLengths& l) {
  std::vector<std::string> out;
  auto whole = [&](const char* file, uint64_t length, uint32_t size, const char* what) {
    if (length % size != 0)
      out.push_back(Format("%s: %llu bytes, not a whole number of %u-byte %s (cut or damaged)", file,
                           static_cast<unsigned long long>(length), size, what));
  };
  whole("Nodes.dat", l.nodesDat, kNodeRecordSize, "node records");
  whole("Edges.dat", l.edgesDat, kLinkRecordSize, "link records");
  whole("Nodes.ind", l.nodesInd, kTileEntrySize, "tile entries");
  const uint64_t nodes = l.nodesDat / kNodeRecordSize;
  if (l.nodeIds != nodes * 8)
    out.push_back(Format("NodeIDs.dat: %llu bytes where the %llu nodes of Nodes.dat need %llu (one of the two is cut "
                         "or damaged)",
                         static_cast<unsigned long long>(l.nodeIds), static_cast<unsigned long long>(nodes),
                         static_cast<unsigned long long>(nodes * 8)));
  return out;
}

NetworkFileSystem& PlatformFileSystem() {
  static PlatformFiles files;
  return files;
}

// A null argument selects the platform's files. That default is a static object, so files_ is only
// borrowed; a file system passed in has to live as long as Open may be called.
CRoadNetwork::CRoadNetwork(NetworkFileSystem* files) : files_(files ? files : &PlatformFileSystem()) {}

CRoadNetwork::~CRoadNetwork() { Close(); }

// Returns false so that a check can report and leave in one statement. It sets error_ alone;
// damage_ is reserved for Damaged.
bool CRoadNetwork::Fail(std::string message) {
  error_ = std::move(message);
  return false;
}

// The first damage stays in damage_ until the next Open, while error_ follows the latest failure.
// The copy into damage_ has to come before the move, which empties message.
void CRoadNetwork::Damaged(std::string message) {
  if (damage_.empty()) damage_ = message;
  error_ = std::move(message);
}

std::string CRoadNetwork::FilePath(const char* name) const { return folder_ + "\\" + name; }

// Returns the object to its unopened state and may be called repeatedly; Open calls it before
// starting and again after a failure. Spans handed out by LoadBlock point into the node arena and
// are invalid afterwards. The error texts, the folder and the read counter are left alone.
void CRoadNetwork::Close() {
  for (auto* f : {&edges_, &nameShape_, &nodeIds_, &nodesDat_, &nodesInd_}) {
    // Abort closes the file without throwing, which matters because the destructor comes through
    // here.
    if (*f) (*f)->Abort();
    f->reset();
  }
  open_ = false;
  version_ = 0;
  // These two defaults remain in force when the version file is too old to carry the fields, or
  // when its bit count is out of range.
  bits_ = 4;
  scale_ = 10;
  nodeCount_ = linkCount_ = 0;
  edgesLength_ = nameShapeLength_ = nodeIdsLength_ = 0;
  tiles_.clear();
  for (FileWindow* w : {&edgesWin_, &nameShapeWin_, &nodeIdsWin_, &nodesDatWin_, &nodesIndWin_}) *w = {};
  nodeSlots_.clear();
  nodeArena_.Release();
  linkArena_.Release();
  tileMap_.clear();
  surfacePoints_.clear();
  nodeRing_ = 0;
  linkSlots_.clear();
  linkMap_.clear();
  linkRing_ = 0;
  lastLinkSlot_ = -1;
  nameShapeTile_ = -1;
  names_.clear();
  shapes_.clear();
  idBlockStart_ = kNoNode;
  idBlock_.clear();
  iter_ = {};
  hintTile_ = -1;
  lastKeyTile_ = -1;
}

bool CRoadNetwork::Open(const std::string& folder, int tileKeyBits) {
  Close();
  error_.clear();
  damage_.clear();
  // Between 1 and 16 bits are usable: TileKeyOf shifts by 32 minus this number, so 0 would shift a
  // 32-bit value by its full width, and more than 16 would not fit the half of the key given to
  // each coordinate. Other values fall back to 9.
  keyBits_ = (tileKeyBits >= 1 && tileKeyBits <= 16) ? tileKeyBits : 9;
  folder_ = folder;
  // One trailing separator is dropped because FilePath adds its own.
  if (!folder_.empty() && (folder_.back() == '\\' || folder_.back() == '/')) folder_.pop_back();
  bool ok = false;
  try {
    // The order matters: the directory check compares against the node count and the NameShap.dat
    // length that OpenFiles sets. The chain stops at the first step that fails, with its message
    // in error_.
    ok = ReadVersionFile() && OpenFiles() && ReadTileDirectory();
  } catch (CException* e) {
    char text[256] = {};
    e->GetErrorMessage(text, sizeof text);
    // MFC exceptions arrive as pointers and are released with Delete once their text has been
    // copied.
    e->Delete();
    ok = Fail(folder_ + ": read error (" + text + ")");
  }
  if (!ok) {
    std::string keep = error_;
    std::string keepFolder = folder_;
    Close();
    error_ = keep;
    folder_ = keepFolder;
    return false;
  }
  nodeSlots_.resize(kCacheSlots);
  linkSlots_.resize(kCacheSlots);
  open_ = true;
  return true;
}

// The file begins with the version number, and later versions append 32-bit fields: the bit count
// from version 2, the length scale from version 3. Version 0 or 1 therefore needs 4 bytes and
// version 3 needs 12.
bool CRoadNetwork::ReadVersionFile() {
  std::string path = FilePath("ConnVer.dat");
  std::string err;
  std::unique_ptr<CFile> f = files_->OpenRead(path, &err);
  if (!f) return Fail(err);
  uint8_t b[16] = {};
  uint32_t got = f->Read(b, sizeof b);
  ++reads_;
  if (got < 4) return Fail(Format("%s: %u bytes, too short for the version", path.c_str(), got));
  version_ = U32(b);
  if (version_ >= 5) return Fail(Format("%s: version %u not supported (0-4)", path.c_str(), version_));
  uint32_t need = version_ >= 4 ? 16 : version_ >= 3 ? 12 : version_ >= 2 ? 8 : 4;
  if (got < need)
    return Fail(Format("%s: version %u needs %u bytes, file has %u", path.c_str(), version_, need, got));
  if (version_ >= 2) {
    uint32_t v = U32(b + 4);
    // A bit count outside 4 to 9 is ignored rather than refused, leaving the default of 4.
    if (v >= 4 && v <= 9) bits_ = v;
  }
  if (version_ >= 3) {
    auto s = static_cast<int32_t>(U32(b + 8));
    // The scale is the number of metres in one unit of stored link length. Zero or a negative
    // number would make the lengths meaningless, so 10 takes its place.
    scale_ = s < 1 ? 10 : s;
  }
  return true;
}

// Stops at the first file that cannot be opened; the ones already open are closed by Open's
// failure path.
bool CRoadNetwork::OpenFiles() {
  struct {
    const char* name;
    std::unique_ptr<CFile>* file;
  } order[] = {{"Edges.dat", &edges_},
               {"Nodes.dat", &nodesDat_},
               {"NameShap.dat", &nameShape_},
               {"NodeIDs.dat", &nodeIds_},
               {"Nodes.ind", &nodesInd_}};
  for (auto& o : order) {
    std::string err;
    *o.file = files_->OpenRead(FilePath(o.name), &err);
    if (!*o.file) return Fail(err);
  }
  nodeCount_ = nodesDat_->GetLength() / kNodeRecordSize;
  edgesLength_ = edges_->GetLength();
  linkCount_ = static_cast<uint32_t>(edgesLength_ / kLinkRecordSize);
  nameShapeLength_ = nameShape_->GetLength();
  nodeIdsLength_ = nodeIds_->GetLength();
  // The counts above come from divisions that round down, so a cut file would merely seem to have
  // fewer records. This check turns the remainder into an error; only the first problem is
  // reported.
  const std::vector<std::string> problems =
      NetworkLengthProblems({nodesDat_->GetLength(), edgesLength_, nodesInd_->GetLength(), nodeIdsLength_});
  if (!problems.empty()) return Fail(folder_ + "\\" + problems.front());
  return true;
}

// Decodes the directory and proves the rules that later lookups rely on: keys strictly ascending,
// node ranges in turn without gap or overlap, and each block inside NameShap.dat. A violation
// makes Open fail, so the lookups need not test these again.
bool CRoadNetwork::ReadTileDirectory() {
  std::string path = FilePath("Nodes.ind");
  uint32_t len = nodesInd_->GetLength();
  uint32_t count = len / kTileEntrySize;
  if (count == 0) return Fail(Format("%s: empty tile directory (%u bytes)", path.c_str(), len));
  const uint8_t* raw = View(nodesInd_.get(), nodesIndWin_, 0, count * kTileEntrySize);
  if (raw == nullptr) return Fail(path + ": short read of the tile directory");
  tiles_.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = raw + size_t{i} * kTileEntrySize;
    TileEntry& t = tiles_[i];
    t.key = U32(p);
    t.firstNode = U32(p + 4);
    t.nodeCount = U16(p + 8);
    t.blockOffset = U32(p + 10);
    t.namesSize = U16(p + 14);
    t.shapesSize = U16(p + 16);
    // FindTileByKey uses a binary search, which needs ascending keys. Equal keys are refused too,
    // as only one of the two tiles could be found.
    if (i > 0 && t.key <= tiles_[i - 1].key)
      return Fail(Format("%s: entry %u: key 0x%08X not above the previous key 0x%08X", path.c_str(), i, t.key,
                         tiles_[i - 1].key));
    // The sum is taken in 64 bits; in 32 bits a huge first node could wrap round to a small number
    // and pass.
    if (uint64_t{t.firstNode} + t.nodeCount > nodeCount_)
      return Fail(Format("%s: entry %u: nodes %u..%u run past Nodes.dat (%u nodes)", path.c_str(), i,
                         t.firstNode, t.firstNode + t.nodeCount, nodeCount_));
    if (i > 0) {
      const TileEntry& prev = tiles_[i - 1];
      if (t.firstNode < uint64_t{prev.firstNode} + prev.nodeCount)
        return Fail(Format("%s: entry %u: first node %u overlaps the previous range %u+%u", path.c_str(), i,
                           t.firstNode, prev.firstNode, prev.nodeCount));
    }
    if (uint64_t{t.blockOffset} + t.namesSize + t.shapesSize > nameShapeLength_)
      return Fail(Format("%s: entry %u: block %u+%u+%u runs past NameShap.dat (%llu bytes)", path.c_str(), i,
                         t.blockOffset, t.namesSize, t.shapesSize,
                         static_cast<unsigned long long>(nameShapeLength_)));
  }
  // The tiles hold every node of Nodes.dat, in turn: nodes in no tile are a directory or a Nodes.dat cut
  // or damaged.
  uint32_t covered = 0;
  // Tiles of 5 and 3 nodes have to start at 0 and 5, and covered then ends at 8, which has to
  // equal the node count. Tiles without nodes are allowed and leave covered unchanged.
  for (uint32_t i = 0; i < count; ++i) {
    if (tiles_[i].firstNode != covered)
      return Fail(Format("%s: entry %u: first node %u, expected %u: nodes %u..%u lie in no tile (cut or damaged)",
                         path.c_str(), i, tiles_[i].firstNode, covered, covered, tiles_[i].firstNode - 1));
    covered += tiles_[i].nodeCount;
  }
  if (covered != nodeCount_)
    return Fail(Format("%s: the tiles hold %u of the %u nodes of Nodes.dat (cut or damaged)", path.c_str(), covered,
                       nodeCount_));
  return true;
}

// Returns count bytes of the file starting at offset, from the window if it holds them and
// otherwise by a new read. The pointer is good only until the next View on the same window, so
// callers decode or copy at once. Null means a failed or short read. The counter goes up even when
// the window serves the request.
const uint8_t* CRoadNetwork::View(CFile* f, FileWindow& w, uint64_t offset, uint32_t count) {
  ++reads_;
  // Seek takes a signed LONG, so offsets above 31 bits are refused before the cast.
  if (f == nullptr || offset > 0x7FFFFFFFu) return nullptr;
  uint64_t end = w.start + w.size;
  if (w.size > 0 && offset >= w.start && offset + count <= end) return w.data.get() + (offset - w.start);
  // A request that starts inside the window or a little past its end looks like sequential reading
  // and fetches at least kReadAhead bytes. A jump elsewhere reads only what was asked for, so
  // scattered lookups do not pay for bytes they will not use.
  bool forward = w.size > 0 && offset >= w.start && offset <= end + kReadAhead;
  uint32_t want = forward ? std::max(count, kReadAhead) : count;
  if (w.capacity < want || !w.data) {
    w.capacity = std::max<uint32_t>(want, 4096);
    w.data.reset(new uint8_t[w.capacity]);  // no zero-fill: only bytes read are looked at
  }
  // Marked empty before the read: if Seek or Read throws, the buffer may be partly overwritten and
  // must not be taken for the old range.
  w.size = 0;
  uint32_t got = 0;
  try {
    f->Seek(static_cast<LONG>(offset), CFile::begin);
    got = f->Read(w.data.get(), want);
  } catch (CException* e) {
    e->Delete();
    return nullptr;
  }
  w.start = offset;
  // A short read still records the bytes that did arrive, so a later, smaller request within them
  // can be served.
  w.size = got;
  return got >= count ? w.data.get() : nullptr;
}

// Takes the top keyBits_ bits of each coordinate, with y in the high half, so keys sort by row and
// then by column. With 9 bits the shift is 23: y = 0x01000000 gives row 2, x = 0x00800000 gives
// column 1, and the key is 0x00020001.
uint32_t CRoadNetwork::TileKeyOf(const geoPoint& p) const {
  uint32_t shift = 32 - static_cast<uint32_t>(keyBits_);
  return (p.y >> shift) << 16 | (p.x >> shift);
}

// Tries the tile found last before searching, as successive queries often fall in the same tile.
// Returns -1 when the directory has no such key. The method is const but updates lastKeyTile_.
int CRoadNetwork::FindTileByKey(uint32_t key) const {
  if (lastKeyTile_ >= 0 && lastKeyTile_ < TileCount() && tiles_[static_cast<size_t>(lastKeyTile_)].key == key)
    return lastKeyTile_;
  auto it = std::lower_bound(tiles_.begin(), tiles_.end(), key,
                             [](const TileEntry& t, uint32_t k) { return t.key < k; });
  if (it == tiles_.end() || it->key != key) return -1;
  lastKeyTile_ = static_cast<int>(it - tiles_.begin());
  return lastKeyTile_;
}

int CRoadNetwork::FindTileOfPoint(const geoPoint& p) const { return FindTileByKey(TileKeyOf(p)); }

// Walks outward from the tile that answered last, which is short when node numbers are close
// together, as the two ends of a link often are. Returns -1 for kNoNode and for numbers past the
// last tile.
int CRoadNetwork::FindTileOfNode(uint32_t n) {
  if (tiles_.empty() || n == kNoNode) return -1;
  auto holds = [&](int i) {
    const TileEntry& t = tiles_[static_cast<size_t>(i)];
    return n >= t.firstNode && uint64_t{n} < uint64_t{t.firstNode} + t.nodeCount;
  };
  int start = hintTile_ >= 0 && hintTile_ < TileCount() ? hintTile_ : 0;
  if (holds(start)) return start;
  // The ranges are increasing (checked at open): the tile is forward when n is above the start.
  int step = n > tiles_[static_cast<size_t>(start)].firstNode ? 1 : -1;
  // The second pass goes the other way. It is needed when the starting tile has no nodes: its
  // firstNode then equals that of the tile after it, so n can equal firstNode and the first pass
  // would walk backward from the tile that holds it.
  for (int pass = 0; pass < 2; ++pass, step = -step) {
    for (int i = start + step; i >= 0 && i < TileCount(); i += step) {
      if (holds(i)) {
        hintTile_ = i;
        return i;
      }
    }
  }
  return -1;
}

// Only the first call allocates; later ones return at once whatever size they ask for. Callers
// therefore pass the full size needed until Release, and the records do not move in between.
bool CRoadNetwork::RecordArena::Reserve(size_t bytes) {
  if (data != nullptr) return true;
  constexpr size_t kHugePage = size_t{2} << 20;
  bytes = std::max<size_t>(bytes, 1);
  // From half a huge page up, round up to whole huge pages: one fault and one clear instead of hundreds.
  size_t align = bytes >= kHugePage / 2 ? kHugePage : alignof(std::max_align_t);
  // aligned_alloc expects a multiple of the alignment. A request of 3 MiB is rounded up to two
  // huge pages, 4 MiB.
  bytes = (bytes + align - 1) / align * align;
  data = std::aligned_alloc(align, bytes);  // not zero-filled: written before read
  if (data == nullptr) return false;
  if (align == kHugePage) madvise(data, bytes, MADV_HUGEPAGE);  // fewer page faults; a refusal costs nothing
  return true;
}

// Clearing the pointer is what allows the next Reserve to allocate again, with the size of the
// next network.
void CRoadNetwork::RecordArena::Release() {
  std::free(data);
  data = nullptr;
}

// Gives the nodes of one tile, reading and checking them unless the cache still lists the tile.
// The span points into the arena and stays usable until Close. A negative tile number yields
// nothing, so results of the FindTile methods can be passed in untested.
std::optional<std::span<const NodeRecord>> CRoadNetwork::LoadBlock(int tile) {
  if (!open_ || tile < 0 || tile >= TileCount()) return std::nullopt;
  const TileEntry& t = tiles_[static_cast<size_t>(tile)];
  auto hit = tileMap_.find(tile);
  if (hit != tileMap_.end()) return std::span<const NodeRecord>(NodeAt(t.firstNode), t.nodeCount);
  const uint8_t* raw =
      View(nodesDat_.get(), nodesDatWin_, uint64_t{t.firstNode} * kNodeRecordSize, t.nodeCount * kNodeRecordSize);
  if (raw == nullptr) {
    Damaged(Format("%s: tile 0x%08X: short read of nodes %u+%u", FilePath("Nodes.dat").c_str(), t.key, t.firstNode,
                t.nodeCount));
    return std::nullopt;
  }
  // Reserved once for the nodes of the whole network, so loading another tile does not move the
  // spans already handed out.
  if (!nodeArena_.Reserve(size_t{nodeCount_} * sizeof(NodeRecord))) {
    Fail(Format("%s: no memory for %u nodes", FilePath("Nodes.dat").c_str(), nodeCount_));
    return std::nullopt;
  }
  NodeRecord* nodes = NodeAt(t.firstNode);
  for (uint32_t i = 0; i < t.nodeCount; ++i) {
    const uint8_t* p = raw + size_t{i} * kNodeRecordSize;
    // The arena is raw memory, so each record is constructed in place before it is read.
    NodeRecord& n = *new (nodes + i) NodeRecord{U32(p), U32(p + 4), U32(p + 8)};
    uint32_t number = t.firstNode + i;
    // Position lookups search only the tile that a point's key names, so a node stored in a
    // different tile could not be found by its own position.
    if (TileKeyOf(n.point()) != t.key) {
      Damaged(Format("%s: node %u at (0x%08X, 0x%08X) lies outside its tile 0x%08X", FilePath("Nodes.dat").c_str(),
                  number, n.x, n.y, t.key));
      return std::nullopt;
    }
    // FindNodeAt and NearestNodeInTile search the block by halves and depend on this order. Two
    // nodes at the same point compare as 0 and are accepted.
    if (i > 0 && ComparePoints(nodes[i - 1].point(), n.point()) > 0) {
      Damaged(Format("%s: node %u out of (y, x) order in tile 0x%08X", FilePath("Nodes.dat").c_str(), number, t.key));
      return std::nullopt;
    }
    if (uint64_t{FirstLinkOf(n)} + LinkCountOf(n) > linkCount_) {
      Damaged(Format("%s: node %u: links %u+%u run past Edges.dat (%u links%s)", FilePath("Nodes.dat").c_str(),
                     number, FirstLinkOf(n), LinkCountOf(n), linkCount_,
                     linkCount_ == 0 ? ": Edges.dat is empty" : ""));
      return std::nullopt;
    }
  }
  // The tile is entered in the cache only here, after the checks have passed; a damaged tile is
  // read and reported again on each call.
  int slot = nodeRing_;
  nodeSlots_[static_cast<size_t>(slot)].tile = tile;
  tileMap_[tile] = slot;
  // When the ring is full the whole map is forgotten, including the tile just loaded. The span
  // returned below still holds; the next request for the tile reads it anew.
  if (++nodeRing_ >= kCacheSlots) {
    nodeRing_ = 0;
    tileMap_.clear();
  }
  return std::span<const NodeRecord>(nodes, t.nodeCount);
}

// Copies the block, so the caller's list outlives Close.
bool CRoadNetwork::LoadTileNodes(int tile, std::vector<NodeRecord>* nodes) {
  std::optional<std::span<const NodeRecord>> block = LoadBlock(tile);
  if (!block) return false;
  nodes->assign(block->begin(), block->end());
  return true;
}

std::optional<NodeRecord> CRoadNetwork::GetNode(uint32_t n) {
  int tile = FindTileOfNode(n);
  if (tile < 0) return std::nullopt;
  std::optional<std::span<const NodeRecord>> block = LoadBlock(tile);
  if (!block) return std::nullopt;
  uint32_t i = n - tiles_[static_cast<size_t>(tile)].firstNode;
  if (i >= block->size()) return std::nullopt;
  return (*block)[i];
}

// Exact match only. If several nodes share the point, the lower bound picks the one with the
// lowest number. nodeNumber is written only on success.
std::optional<NodeRecord> CRoadNetwork::FindNodeAt(const geoPoint& p, uint32_t* nodeNumber) {
  int tile = FindTileOfPoint(p);
  std::optional<std::span<const NodeRecord>> block = LoadBlock(tile);
  if (!block) return std::nullopt;
  auto it = std::lower_bound(block->begin(), block->end(), p, [](const NodeRecord& n, const geoPoint& q) {
    return ComparePoints(n.point(), q) < 0;
  });
  if (it == block->end() || it->x != p.x || it->y != p.y) return std::nullopt;
  if (nodeNumber != nullptr)
    *nodeNumber = tiles_[static_cast<size_t>(tile)].firstNode + static_cast<uint32_t>(it - block->begin());
  return *it;
}

// Measures each node of the tile that contains p; neighbouring tiles are not looked at, even if p
// lies close to the border. The strict comparison keeps the lowest index among equal distances,
// the same answer that NearestNodeInTile has to give.
std::optional<NodeRecord> CRoadNetwork::NearestNodeInTileByScan(const geoPoint& p) {
  std::optional<std::span<const NodeRecord>> block = LoadBlock(FindTileOfPoint(p));
  if (!block) return std::nullopt;
  std::optional<NodeRecord> best;
  uint32_t bestDist = 0x7FFFFFFFu;
  for (const NodeRecord& n : *block) {
    uint32_t d = PointDistance(p, n.point());
    if (d < bestDist) {
      bestDist = d;
      best = n;
    }
  }
  return best;
}

// Converts a tile's nodes once and keeps the result, index for index with the block. A size that
// differs from the block's shows that the tile has not been converted yet.
const std::vector<SurfacePoint>& CRoadNetwork::TileSurfacePoints(int tile, std::span<const NodeRecord> block) {
  std::vector<SurfacePoint>& points = surfacePoints_[tile];
  if (points.size() != block.size()) {
    points.clear();
    points.reserve(block.size());
    for (const NodeRecord& n : block) points.push_back(ToSurfacePoint(n.point()));
  }
  return points;
}

// Starts at p's latitude and walks up and down the block, always taking the side whose next node
// is nearer in latitude. Good candidates come early, the limit shrinks, and each side closes once
// its latitude difference alone is too great. This spares most of the costly PointDistance calls
// on a large tile.
std::optional<NodeRecord> CRoadNetwork::NearestNodeInTile(const geoPoint& p) {
  int tile = FindTileOfPoint(p);
  std::optional<std::span<const NodeRecord>> loaded = LoadBlock(tile);
  if (!loaded) return std::nullopt;
  std::span<const NodeRecord> block = *loaded;
  const std::vector<SurfacePoint>& points = TileSurfacePoints(tile, block);
  SurfacePoint sp = ToSurfacePoint(p);
  // The answer of the plain scan: the least distance below 0x7FFFFFFF, the lowest index among equals.
  // A node is passed over only when a bound shows its distance above the best one found so far, so it
  // can neither be nearer than the answer nor tie with it.
  size_t n = block.size(), bestIndex = n;
  uint32_t bestDist = 0x7FFFFFFFu;
  // Distances are whole metres, so with a best of 100 a node a fraction beyond 100 could still
  // come out as 100 and win by its index. The extra metre keeps such ties in play, and the slack
  // absorbs floating-point error in the bounds.
  auto beyond = [&](double metres) { return metres >= static_cast<double>(bestDist) + 1.0 + kBoundSlack; };
  auto measure = [&](size_t i) {
    double limit = static_cast<double>(bestDist) + 1.0 + kBoundSlack;
    // The straight chord is no longer than the way over the surface, so it serves as a lower
    // bound. Comparing squares avoids a root for each node.
    if (ChordSquared(sp, points[i]) >= limit * limit) return;
    uint32_t d = PointDistance(p, block[i].point());
    // The walk does not follow index order, so a later hit at the same distance has to replace the
    // earlier one when its index is lower. The test bestIndex < n stops a distance of exactly
    // 0x7FFFFFFF from counting as a tie before a node has been found.
    if (d < bestDist || (d == bestDist && bestIndex < n && i < bestIndex)) {
      bestDist = d;
      bestIndex = i;
    }
  };
  // Block order is ascending y: walking away from p's row, the latitude difference never shrinks.
  size_t up = static_cast<size_t>(
      std::lower_bound(block.begin(), block.end(), p.y, [](const NodeRecord& r, uint32_t y) { return r.y < y; }) -
      block.begin());
  size_t down = up;  // the next node downward is down - 1
  bool upOpen = up < n, downOpen = down > 0;
  while (upOpen || downOpen) {
    // Nodes from up onward have y at or above p.y and those before it lie below, so neither
    // unsigned difference can wrap.
    bool takeUp = upOpen && (!downOpen || block[up].y - p.y <= p.y - block[down - 1].y);
    size_t i = takeUp ? up : down - 1;
    if (beyond(MeridianBound(sp, points[i]))) {
      (takeUp ? upOpen : downOpen) = false;
      continue;
    }
    measure(i);
    if (takeUp) {
      upOpen = ++up < n;
    } else {
      downOpen = --down > 0;
    }
  }
  if (bestIndex == n) return std::nullopt;
  return block[bestIndex];
}

// Places the iterator on the first node of p's tile and has to come before NextNodeOfTile. If no
// tile covers p, the iterator is reset and false returned.
bool CRoadNetwork::SetCurrentTile(const geoPoint& p) {
  int tile = FindTileOfPoint(p);
  if (tile < 0) {
    iter_ = {};
    return false;
  }
  iter_.tile = tile;
  iter_.next = tiles_[static_cast<size_t>(tile)].firstNode;
  return true;
}

// Fetches the block on each call, normally from the cache. An empty result means either the end of
// the tile or a block that could not be loaded; in the second case the iterator does not advance.
std::optional<NodeRecord> CRoadNetwork::NextNodeOfTile(uint32_t* nodeNumber) {
  if (iter_.tile < 0) return std::nullopt;
  const TileEntry& t = tiles_[static_cast<size_t>(iter_.tile)];
  if (iter_.next >= uint64_t{t.firstNode} + t.nodeCount) return std::nullopt;
  std::optional<std::span<const NodeRecord>> block = LoadBlock(iter_.tile);
  if (!block) return std::nullopt;
  uint32_t n = iter_.next++;
  if (nodeNumber != nullptr) *nodeNumber = n;
  return (*block)[n - t.firstNode];
}

// Links are cached in blocks that start at multiples of kLinkBlockRecords: if a block held 64
// records, link 130 would be in the one starting at 128. The lookup tries the block used last,
// then the map, then the file. The record is returned by value, so a later reuse of the slot does
// not affect it.
std::optional<LinkRecord> CRoadNetwork::GetLink(uint32_t n) {
  if (!open_ || n >= linkCount_) return std::nullopt;
  uint32_t start = n - n % kLinkBlockRecords;
  int slot;
  auto hit = linkMap_.end();
  // The count has to be tested as well: a slot whose refill failed has a count of 0 but still
  // carries its old start.
  if (lastLinkSlot_ >= 0 && linkSlots_[static_cast<size_t>(lastLinkSlot_)].start == start &&
      linkSlots_[static_cast<size_t>(lastLinkSlot_)].count != 0) {
    slot = lastLinkSlot_;  // the block used last: no map lookup
  } else if ((hit = linkMap_.find(start)) != linkMap_.end()) {
    slot = hit->second;
  } else {
    // Slots are about to be overwritten from the beginning, so the map entries that point at them
    // have to go first.
    if (linkRing_ >= kCacheSlots) {
      linkRing_ = 0;
      linkMap_.clear();
    }
    slot = linkRing_;
    LinkSlot& s = linkSlots_[static_cast<size_t>(slot)];
    s.count = 0;
    // The last block of the file may hold fewer records than the others.
    uint32_t count = std::min<uint32_t>(kLinkBlockRecords, linkCount_ - start);
    const uint8_t* raw = View(edges_.get(), edgesWin_, uint64_t{start} * kLinkRecordSize, count * kLinkRecordSize);
    if (raw == nullptr) {
      Damaged(Format("%s: short read of links %u+%u", FilePath("Edges.dat").c_str(), start, count));
      return std::nullopt;
    }
    // A slot is taken only by a block missing from the map, so the ring never passes the block count.
    size_t slots = std::min<size_t>(kCacheSlots, (size_t{linkCount_} + kLinkBlockRecords - 1) / kLinkBlockRecords);
    if (!linkArena_.Reserve(slots * kLinkBlockRecords * sizeof(LinkRecord))) {
      Fail(Format("%s: no memory for the link cache", FilePath("Edges.dat").c_str()));
      return std::nullopt;
    }
    LinkRecord* links = SlotLinks(slot);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* p = raw + i * kLinkRecordSize;
      new (links + i) LinkRecord{U32(p), U16(p + 4), U16(p + 6), U16(p + 8), p[10]};
    }
    s.count = count;
    s.start = start;
    linkMap_[start] = slot;
    ++linkRing_;
  }
  lastLinkSlot_ = slot;
  const LinkSlot& s = linkSlots_[static_cast<size_t>(slot)];
  uint32_t i = n - start;
  if (i >= s.count) return std::nullopt;
  const LinkRecord& l = SlotLinks(slot)[i];
  // Tested per link when it is asked for, not when the block is loaded, so one bad record does not
  // cost its neighbours. kNoNode is let through as a link without a far node.
  if (l.farNode != kNoNode && l.farNode >= nodeCount_) {
    Damaged(Format("%s: link %u: far node %u outside Nodes.dat (%u nodes)", FilePath("Edges.dat").c_str(), n,
                   l.farNode, nodeCount_));
    return std::nullopt;
  }
  return l;
}

// Tells whether the stored length can reach from one node to the other. Only lengths that are too
// short are refused, since a winding road may be far longer than the straight line. A stored 12 at
// a scale of 10 stands for at most 12.5 * 10 = 125 metres, which has to be at least
// kShortLinkRatio times the straight distance.
bool CRoadNetwork::LinkLengthPlausible(uint32_t link, const LinkRecord& l, uint32_t fromNumber,
                                       const NodeRecord& from, const NodeRecord& far) {
  // Metres the stored length stands for at most (the writer rounds to the nearest unit).
  const double allowed = (static_cast<double>(l.length) + 0.5) * scale_;
  // First a bound above the straight line that needs no trigonometry: on the ellipsoid ds^2 = M^2 dlat^2 +
  // (N cos lat)^2 dlon^2, and neither radius of curvature exceeds a / sqrt(1 - e^2) (at the poles), so the
  // straight line is at most that radius times the hypotenuse of the two angle differences. Nearly every
  // sound link is settled here; the geodesic is measured only for the rest.
  constexpr double kMostRadius = 6399594.0;  // metres, rounded up
  constexpr double kRadiansPerUnit = 3.14159265358979323846 / 180.0 / 8388608.0;  // 2^23 units a degree
  const double dy = static_cast<double>(from.y > far.y ? from.y - far.y : far.y - from.y);
  double dx = static_cast<double>(from.x > far.x ? from.x - far.x : far.x - from.x);
  // A difference of 350 degrees counts as 10.
  dx = std::min(dx, 360.0 * 8388608.0 - dx);  // the shorter way round
  const double rad = std::sqrt(dx * dx + dy * dy) * kRadiansPerUnit;
  // The estimate is never below the true distance, so passing here settles the matter. Failing
  // proves nothing yet, because away from the poles the estimate can be much too large; the
  // measured distance decides.
  if (allowed >= kShortLinkRatio * kMostRadius * rad) return true;
  const uint32_t straight = PointDistance(from.point(), far.point());
  if (allowed >= kShortLinkRatio * straight) return true;
  Damaged(Format("%s: link %u (node %u -> %u): %u m long where its two nodes lie %u m apart: its far node is "
                 "not the one it was written for",
                 FilePath("Edges.dat").c_str(), link, fromNumber, l.farNode,
                 static_cast<uint32_t>(l.length) * static_cast<uint32_t>(scale_), straight));
  return false;
}

// Holds the names and shapes of one tile at a time, names first in the block and shapes directly
// after. Alternating between tiles reloads on each change. A tile with no block counts as loaded
// with both parts empty, and the offset checks in the callers then refuse a lookup.
bool CRoadNetwork::LoadNameShape(int tile) {
  if (tile < 0) return false;
  if (tile == nameShapeTile_) return true;
  // Forgotten before the parts are cleared, so a failed read cannot leave empty parts recorded as
  // a loaded tile.
  nameShapeTile_ = -1;
  names_.clear();
  shapes_.clear();
  const TileEntry& t = tiles_[static_cast<size_t>(tile)];
  uint32_t size = uint32_t{t.namesSize} + t.shapesSize;
  const uint8_t* block = nullptr;
  if (size > 0 && (block = View(nameShape_.get(), nameShapeWin_, t.blockOffset, size)) == nullptr) {
    Fail(Format("%s: tile 0x%08X: short read of the block at %u", FilePath("NameShap.dat").c_str(), t.key,
                t.blockOffset));
    return false;
  }
  if (size > 0) {
    names_.assign(block, block + t.namesSize);
    shapes_.assign(block + t.namesSize, block + size);
  }
  nameShapeTile_ = tile;
  return true;
}

// The offset counts within the tile of the node that lists the link, so from has to be that node's
// position and not the far end. A name is a length byte followed by its characters: offset 10 with
// length 5 uses bytes 10 to 15 and needs a part of at least 16 bytes. Offset 65535 means no name
// and returns false without setting an error.
bool CRoadNetwork::GetLinkName(const geoPoint& from, const LinkRecord& link, std::string* name) {
  if (link.nameOffset > 65534) return false;
  int tile = FindTileOfPoint(from);
  if (!LoadNameShape(tile)) return false;
  size_t off = link.nameOffset;
  if (off >= names_.size() || off + 1 + names_[off] > names_.size()) {
    Fail(Format("%s: tile 0x%08X: name at %zu runs past the names part (%zu bytes)",
                FilePath("NameShap.dat").c_str(), tiles_[static_cast<size_t>(tile)].key, off, names_.size()));
    return false;
  }
  name->assign(reinterpret_cast<const char*>(names_.data() + off + 1), names_[off]);
  return true;
}

// Yields the points between the two end nodes, which are not themselves included. A shape is a
// count byte followed by 8 bytes per point, x then y, so 3 points take 25 bytes and 255 is the
// limit. The list is emptied first, so after a false return the link can be treated as a straight
// line.
bool CRoadNetwork::GetLinkShape(const geoPoint& from, const LinkRecord& link, std::vector<geoPoint>* shape) {
  shape->clear();
  if (link.shapeOffset == 0xFFFF) return false;
  int tile = FindTileOfPoint(from);
  if (!LoadNameShape(tile)) return false;
  size_t off = link.shapeOffset;
  if (off >= shapes_.size() || off + 1 + size_t{shapes_[off]} * 8 > shapes_.size()) {
    Fail(Format("%s: tile 0x%08X: shape at %zu runs past the shapes part (%zu bytes)",
                FilePath("NameShap.dat").c_str(), tiles_[static_cast<size_t>(tile)].key, off, shapes_.size()));
    return false;
  }
  uint32_t n = shapes_[off];
  shape->resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* p = shapes_.data() + off + 1 + size_t{i} * 8;
    (*shape)[i] = {U32(p), U32(p + 4)};
  }
  return true;
}

// Finds the 8-byte record of a node through a single cached block, which suits lookups of nearby
// numbers. The pointer holds until a call for another block replaces the contents. Null stands for
// an invalid number or a failed read.
const uint8_t* CRoadNetwork::IdRecord(uint32_t node) {
  if (!open_ || node == kNoNode || uint64_t{node} * 8 + 8 > nodeIdsLength_) return nullptr;
  uint32_t start = node - node % kIdBlockRecords;
  if (start != idBlockStart_) {
    uint64_t records = std::min<uint64_t>(kIdBlockRecords, nodeIdsLength_ / 8 - start);
    const uint8_t* block = View(nodeIds_.get(), nodeIdsWin_, uint64_t{start} * 8, static_cast<uint32_t>(records * 8));
    if (block == nullptr) return nullptr;
    idBlock_.assign(block, block + records * 8);
    idBlockStart_ = start;
  }
  size_t at = size_t{node - start} * 8;
  return at + 8 <= idBlock_.size() ? idBlock_.data() + at : nullptr;
}

// Zero is returned both for a stored zero and for a record that cannot be read; callers cannot
// tell the two apart.
uint32_t CRoadNetwork::GetNodeId(uint32_t node) {
  const uint8_t* r = IdRecord(node);
  return r != nullptr ? U32(r) : 0;
}

uint32_t CRoadNetwork::GetNodeId2(uint32_t node) {
  const uint8_t* r = IdRecord(node);
  return r != nullptr ? U32(r + 4) : 0;
}

// True once one link has a class other than 1 and 5. Links that cannot be read are passed over, so
// a node with only such links gives false.
bool CRoadNetwork::HasRoadLink(const std::optional<NodeRecord>& node) {
  if (!node) return false;
  uint32_t first = FirstLinkOf(*node);
  for (uint32_t i = 0; i < LinkCountOf(*node); ++i) {
    std::optional<LinkRecord> l = GetLink(first + i);
    if (l && l->roadClass() != 1 && l->roadClass() != 5) return true;
  }
  return false;
}

// Looks in the tile of p and then in rings of tiles around it, and reports the nearer of the two
// results. A radius below 2 searches the home tile alone. Finding a node at home does not end the
// search, because a node just across the border may be nearer.
bool CRoadNetwork::SearchNearestNode(const geoPoint& p, int radius, uint32_t minDistance, NearestNode* out) {
  // The first node of a tile with the smallest distance >= minDistance.
  auto bestInTile = [&](int tile, std::optional<NodeRecord>* best, uint32_t* bestNumber, uint32_t* bestDist) {
    std::optional<std::span<const NodeRecord>> block = LoadBlock(tile);
    if (!block) return;
    uint32_t d0 = 0x7FFFFFFFu;
    for (size_t i = 0; i < block->size(); ++i) {
      uint32_t d = PointDistance(p, (*block)[i].point());
      // With a minDistance of 1 a node at p itself, distance 0, is passed over and the next
      // nearest is taken.
      if (d >= minDistance && d < d0) {
        d0 = d;
        *best = (*block)[i];
        *bestNumber = tiles_[static_cast<size_t>(tile)].firstNode + static_cast<uint32_t>(i);
      }
    }
    *bestDist = d0;
  };
  uint32_t shift = 32 - static_cast<uint32_t>(keyBits_);
  int64_t tx = p.x >> shift, ty = p.y >> shift;
  auto tileAt = [&](int64_t cx, int64_t cy) -> int {
    cx = std::clamp<int64_t>(cx, 0, 65535);
    cy = std::clamp<int64_t>(cy, 0, 65535);
    return FindTileByKey(static_cast<uint32_t>(cy << 16 | cx));
  };
  std::optional<NodeRecord> home;
  uint32_t homeNumber = 0, homeDist = 0x7FFFFFFFu;
  bestInTile(tileAt(tx, ty), &home, &homeNumber, &homeDist);
  if (!home) homeDist = 0x7FFFFFFFu;

  std::optional<NodeRecord> ring;
  uint32_t ringNumber = 0, ringDist = 0x7FFFFFFFu;
  if (radius >= 2) {
    // Rings of tile positions around the point, clamped to the key range. Only the part of a ring that
    // meets the directory's extent can hold a tile, and a tile examined before (by an earlier ring,
    // which found nothing, or earlier in this ring) cannot give a strictly nearer node: each tile is
    // examined once, in the order of its first visit. Once the rings cover the whole extent no tile is
    // left, whatever the radius.
    const int64_t extent = (int64_t{1} << keyBits_) - 1;
    std::vector<bool> examined(tiles_.size(), false);
    auto visit = [&](int64_t cx, int64_t cy) {
      cx = std::clamp<int64_t>(cx, 0, 65535);
      cy = std::clamp<int64_t>(cy, 0, 65535);
      if (cx > extent || cy > extent) return;
      int tile = tileAt(cx, cy);
      if (tile < 0 || examined[static_cast<size_t>(tile)]) return;
      examined[static_cast<size_t>(tile)] = true;
      std::optional<NodeRecord> n;
      uint32_t number = 0, d = 0x7FFFFFFFu;
      bestInTile(tile, &n, &number, &d);
      if (n && d < ringDist) {
        ring = n;
        ringNumber = number;
        ringDist = d;
      }
    };
    // A radius of 3 allows rings 1 and 2. The first ring that yields a node is finished and is
    // then the last, so a nearer node in a later ring is not considered.
    for (int64_t r = 1; r <= int64_t{radius} - 1 && !ring; ++r) {
      int64_t x0 = std::max<int64_t>(tx - r, 0), x1 = std::min<int64_t>(tx + r, extent);
      for (int64_t cx = x0; cx <= x1; ++cx) visit(cx, ty - r);
      // The corners belong to the top and bottom rows, so the sides leave them out. Ring 1 visits
      // 3 + 2 + 3 = 8 positions.
      int64_t y0 = std::max<int64_t>(ty - r + 1, 0), y1 = std::min<int64_t>(ty + r - 1, extent);
      for (int64_t cy = y0; cy <= y1; ++cy) {
        visit(tx - r, cy);
        visit(tx + r, cy);
      }
      for (int64_t cx = x0; cx <= x1; ++cx) visit(cx, ty + r);
      if (tx - r <= 0 && ty - r <= 0 && tx + r >= extent && ty + r >= extent) break;
    }
  }
  const std::optional<NodeRecord>* pick = nullptr;
  uint32_t number = 0, dist = 0;
  // On equal distances the home tile wins.
  if (home && (!ring || homeDist <= ringDist)) {
    pick = &home;
    number = homeNumber;
    dist = homeDist;
  } else if (ring) {
    pick = &ring;
    number = ringNumber;
    dist = ringDist;
  }
  if (pick == nullptr) return false;
  out->point = (*pick)->point();
  out->distance = dist;
  out->id1 = GetNodeId(number);
  out->id2 = GetNodeId2(number);
  return true;
}

// Distance from p to a link, taken as the line from its node through the shape points to the far
// node, with special rules by road class. Returns kUnreachable when the link must not be chosen,
// and 0 as soon as p lies on a piece of the line.
uint32_t CRoadNetwork::MeasureLink(const geoPoint& p, const NodeRecord& from, uint32_t fromNumber,
                                   const LinkRecord& link, uint32_t bestSoFar) {
  uint8_t cls = link.roadClass();
  bool major = cls == 1 || cls == 5;
  bool skip = skipClass15_ && major;
  std::optional<NodeRecord> far = link.farNode == kNoNode ? std::nullopt : GetNode(link.farNode);
  std::vector<geoPoint> shape;
  GetLinkShape(from.point(), link, &shape);
  uint32_t fromDist = 0;
  bool fromDistKnown = false;
  // For class 7, and for classes 1 and 5 beyond 300 metres, the distance to the start node
  // replaces the distance to the line. A class 1 link 450 metres away whose node is 800 metres
  // away counts as 800, while at 250 metres it stays 250. The node distance is worked out at most
  // once per link.
  auto classRule = [&](uint32_t d) {
    if ((major && d > 300) || cls == 7) {
      if (!fromDistKnown) {
        fromDist = PointDistance(p, from.point());
        fromDistKnown = true;
      }
      return fromDist;
    }
    return d;
  };
  uint32_t best = kUnreachable;
  geoPoint last = from.point();
  if (!skip) {
    for (const geoPoint& q : shape) {
      uint32_t d = classRule(SegmentMetres(p, last, q));
      if (d == 0) return 0;
      best = std::min(best, d);
      last = q;
    }
  }
  uint32_t d;
  // Without a far node the line ends at its last shape point. For a skipped link last is still the
  // start node, so d becomes the distance to that node.
  if (skip || !far) {
    d = PointDistance(p, last);
    if (!skip) d = classRule(d);
  } else {
    d = classRule(SegmentMetres(p, last, far->point()));
  }
  // A skipped link counts only if its start node has a nonzero second ID; otherwise best is still
  // kUnreachable and is returned. Testing d against bestSoFar first saves the ID lookup for a link
  // that could not win anyway.
  if (skip && (d == 0 || d < bestSoFar) && GetNodeId2(fromNumber) == 0) return std::min(best, kUnreachable);
  return std::min(best, d);
}

// Uses up the iterator, so SetCurrentTile has to be called first. The distance limit is not
// applied here; FindNearestLink compares the result with it. If no link qualifies, best is left
// empty.
void CRoadNetwork::NearestLinkInTile(const geoPoint& p, uint32_t maxDist, std::optional<NodeRecord>* best,
                                     uint32_t* bestNode, uint32_t* bestLink, uint32_t* bestDist, bool* exact) {
  (void)maxDist;
  uint32_t tileBest = kNoDistance;
  std::optional<NodeRecord> tileNode;
  uint32_t tileNodeNumber = kNoNode, tileLink = kNoLink;
  uint32_t number = 0;
  while (std::optional<NodeRecord> n = NextNodeOfTile(&number)) {
    IterState saved = iter_;
    uint32_t first = FirstLinkOf(*n);
    for (uint32_t i = 0; i < LinkCountOf(*n); ++i) {
      std::optional<LinkRecord> l = GetLink(first + i);
      if (!l) continue;
      uint32_t d = MeasureLink(p, *n, number, *l, tileBest);
      // The strict comparison keeps the first link found among equals. A distance of 0 cannot be
      // beaten, so it ends the scan and sets exact, which stops the search of further tiles too.
      if (d == 0 || d < tileBest) {
        tileBest = d;
        tileNode = n;
        tileNodeNumber = number;
        tileLink = first + i;
        if (d == 0) {
          iter_ = saved;
          *best = tileNode;
          *bestNode = tileNodeNumber;
          *bestLink = tileLink;
          *bestDist = 0;
          *exact = true;
          return;
        }
      }
    }
    iter_ = saved;
  }
  *best = tileNode;
  *bestNode = tileNodeNumber;
  *bestLink = tileLink;
  *bestDist = tileBest;
}

// Searches the home tile, then its eight neighbours, then a wider square if nothing was found or
// square asks for it. Results beyond maxDist are dropped tile by tile. The caller's tile iteration
// is saved and put back, as the search moves the same iterator. Without a hit the outputs receive
// their "no" values.
std::optional<NodeRecord> CRoadNetwork::FindNearestLink(const geoPoint& p, uint32_t maxDist, uint32_t radius,
                                                        bool square, uint32_t* linkNumber, uint32_t* distance,
                                                        uint32_t* fromNodeNumber) {
  IterState saved = iter_;
  const uint32_t T = TileSize();
  std::optional<NodeRecord> best;
  uint32_t bestNode = kNoNode, bestLink = kNoLink, bestDist = kNoDistance;
  bool exact = false;
  auto tryTile = [&](int64_t dx, int64_t dy, bool home) {
    if (exact) return;
    // The arithmetic wraps modulo 2^32 on purpose: with a tile size of 0x00800000, an offset of -1
    // from x = 0x00100000 gives 0xFF900000, the column at the other end of the range.
    geoPoint q{static_cast<uint32_t>(p.x + static_cast<uint32_t>(dx * static_cast<int64_t>(T))),
               static_cast<uint32_t>(p.y + static_cast<uint32_t>(dy * static_cast<int64_t>(T)))};
    if (!SetCurrentTile(q)) return;
    std::optional<NodeRecord> n;
    uint32_t node = kNoNode, link = kNoLink, d = kNoDistance;
    bool hitExact = false;
    NearestLinkInTile(p, maxDist, &n, &node, &link, &d, &hitExact);
    if (!n || d > maxDist) return;
    // Only a strictly nearer link replaces the best one, so on a tie the tile tried earlier keeps
    // its place.
    if (hitExact || (home && !best) || d < bestDist) {
      best = n;
      bestNode = node;
      bestLink = link;
      bestDist = d;
      exact = hitExact;
    }
  };
  tryTile(0, 0, true);
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx != 0 || dy != 0) tryTile(dx, dy, false);
  if (!exact && (!best || square)) {
    // The square of offsets -radius..radius, rows outer. Positions are taken modulo 2^32, so a tile
    // column or row repeats every 2^keyBits offsets: the first min(2 radius + 1, 2^keyBits) offsets of
    // each reach every distinct tile once, in the order of its first visit. The 3 x 3 tiles tried above
    // are left out (a tile tried before cannot give a strictly nearer link).
    const int64_t n = int64_t{1} << keyBits_;
    // With 2 key bits there are 4 columns. A radius of 3 asks for 7 offsets, but the first four,
    // -3 to 0, already reach each column once.
    const int64_t span = std::min<int64_t>(2 * int64_t{radius} + 1, n);
    auto near = [&](int64_t d) {
      // The remainder is brought into 0 to n - 1, because % keeps the sign of a negative d. With n
      // = 512 an offset of -1 becomes 511, which is n - 1 and therefore counts as near.
      int64_t m = ((d % n) + n) % n;
      return m == 0 || m == 1 || m == n - 1;
    };
    for (int64_t j = 0; j < span && !exact; ++j) {
      int64_t dy = j - int64_t{radius};
      for (int64_t i = 0; i < span && !exact; ++i) {
        int64_t dx = i - int64_t{radius};
        if (near(dx) && near(dy)) continue;
        tryTile(dx, dy, false);
      }
    }
  }
  iter_ = saved;
  if (linkNumber != nullptr) *linkNumber = best ? bestLink : kNoLink;
  if (distance != nullptr) *distance = best ? bestDist : kNoDistance;
  if (fromNodeNumber != nullptr) *fromNodeNumber = best ? bestNode : kNoNode;
  return best;
}

// Gathers the nodes inside the rectangle, edges included, tile row by tile row. Corners in the
// wrong order give an empty list, so a rectangle that wraps round the coordinate range has to be
// split by the caller.
void CRoadNetwork::CollectNodesInRect(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2,
                                      std::vector<RectNode>* list) {
  list->clear();
  if (!open_ || x1 > x2 || y1 > y2) return;
  uint32_t shift = 32 - static_cast<uint32_t>(keyBits_);
  for (uint32_t ty = y1 >> shift; ty <= (y2 >> shift); ++ty) {
    for (uint32_t tx = x1 >> shift; tx <= (x2 >> shift); ++tx) {
      int tile = FindTileByKey(ty << 16 | tx);
      if (tile < 0) continue;
      std::optional<std::span<const NodeRecord>> block = LoadBlock(tile);
      // A tile that fails to load ends the search and leaves the nodes gathered so far in the
      // list; a position with no tile is simply skipped.
      if (!block) return;
      uint32_t first = tiles_[static_cast<size_t>(tile)].firstNode;
      for (size_t i = 0; i < block->size(); ++i) {
        const NodeRecord& n = (*block)[i];
        if (n.x >= x1 && n.x <= x2 && n.y >= y1 && n.y <= y2)
          list->push_back({first + static_cast<uint32_t>(i), n.x, n.y});
      }
    }
  }
}

}  // namespace kelvarn
