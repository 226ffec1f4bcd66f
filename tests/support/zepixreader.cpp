// The tests' ZEPIX reader: every record by its own offsets, every position
// checked against the file and against the records that name it.
#include "zepixreader.h"

#include <string.h>

namespace zelotest {

namespace {

// Rounds up to a multiple of 8: 13 gives 16, and 16 stays 16.
int64_t round8(int64_t n)
{
	return (n + 7) / 8 * 8;
}

// Reads a fixed field of n bytes as text: it ends at the first zero byte, or fills the whole field
// when there is none.
std::string text_of(const std::string &bytes, int64_t at, int n)
{
	std::string t = bytes.substr((size_t)at, (size_t)n);
	const size_t end = t.find('\0');
	return end == std::string::npos ? t : t.substr(0, end);
}

} // namespace

// Reads a value at a byte position. A position outside the file yields zero rather than a bad
// read, so callers can read a field first and let their comparison reject it. The copy also allows
// for positions that are not aligned to the type, as property values may be.
template <typename T> T zepixreader::get(int64_t at) const
{
	T v{};
	if (within(at, (int64_t)sizeof v))
		memcpy(&v, m_bytes.data() + at, sizeof v);
	return v;
}

// Keeps just the first message, which lies closest to the cause, and returns false so that a check
// can report and leave in one statement.
bool zepixreader::fail(const std::string &what)
{
	if (m_error.empty())
		m_error = what;
	return false;
}

bool zepixreader::within(int64_t at, int64_t n) const
{
	return at >= 0 && n >= 0 && at + n <= (int64_t)m_bytes.size();
}

// Walks the file front to back: header, sessions, end block, file user data. Each part must begin
// exactly where the one before it ended, so gaps and overlaps both fail. After a failure,
// `sessions` holds those sessions that were parsed completely before it.
bool zepixreader::parse(const std::string &bytes)
{
	m_bytes = bytes;
	m_error.clear();
	sessions.clear();
	if (!within(0, 112))
		return fail("file shorter than its header");
	if (get<uint32_t>(0) != 0x4950455A || get<uint16_t>(4) != 0x0058 || get<uint16_t>(6) != 0)
		return fail("no ZEPIX signature");
	version = get<uint32_t>(8);
	if (version != 0x01000000 && version != 0x02010000 && version != 0x02000000)
		return fail("unknown version word");
	sessioncount = get<int32_t>(32);
	totalframes = get<int32_t>(36);
	if (get<uint64_t>(40) != 112)
		return fail("header size is not 112");
	filebincapacity = get<int32_t>(80);
	filetextcapacity = get<int32_t>(84);
	if (sessioncount < 0 || totalframes < 0)
		return fail("negative counts in the header");

	// The header takes the first 112 bytes; from there each session's own size leads to the next.
	// parse_session() refuses a size of zero, so the walk moves forward.
	int64_t at = 112;
	int frames = 0;
	for (int i = 0; i < sessioncount; i++) {
		zepixsession s;
		if (!parse_session(at, s))
			return false;
		frames += s.frames;
		at = s.start + (int64_t)s.bytes;
		sessions.push_back(s);
	}
	if (frames != totalframes)
		return fail("total frames differ from the sessions' frames");

	// The end block, then the file's user data right behind it.
	if (!within(at, 144))
		return fail("no end block");
	for (int64_t k = 0; k < 144; k++)
		if (m_bytes[(size_t)(at + k)] != 0)
			return fail("end block not zero");
	endblock = at;
	// These offsets count from the start of the file, unlike most of those inside a session.
	const int64_t binoffset = (int64_t)get<uint64_t>(48);
	const int32_t binbytes = get<int32_t>(56);
	const int64_t textoffset = (int64_t)get<uint64_t>(64);
	const int32_t textbytes = get<int32_t>(72);
	// With the end block at 1000, binary data must start at 1144; 10 bytes of it put the text at
	// 1154, and 5 bytes of text end at 1159, so the file must be 1160 bytes long. An empty part
	// still has to carry the offset where it would start.
	if (binoffset != at + 144)
		return fail("file binary data is not behind the end block");
	if (textoffset != binoffset + binbytes)
		return fail("file text data is not behind the binary data");
	if (binbytes < 0 || textbytes < 0 || binbytes > filebincapacity || textbytes > filetextcapacity)
		return fail("file user data counts out of range");
	if ((int64_t)m_bytes.size() != round8(textoffset + textbytes))
		return fail("file size is not the end of its user data");
	fileuser.bin = m_bytes.substr((size_t)binoffset, (size_t)binbytes);
	fileuser.text = m_bytes.substr((size_t)textoffset, (size_t)textbytes);
	fileuser.codepage = get<uint32_t>(76);
	return true;
}

// Reads the session header and its view records, then hands over to parse_items() for everything
// behind them. `at` is the session's file position; the caller adds s.bytes to it to find the next
// session.
bool zepixreader::parse_session(int64_t at, zepixsession &s)
{
	if (!within(at, 56))
		return fail("session header outside the file");
	s.start = at;
	s.bytes = get<uint64_t>(at);
	s.version = get<uint32_t>(at + 24);
	s.views = get<int32_t>(at + 28);
	s.metaoffset = get<uint64_t>(at + 32);
	if (s.views < 1 || s.views > 4)
		return fail("session view count out of range");
	// A session carries the file's version, with one exception: a 0x02010000 file may also hold
	// 0x01000000 sessions.
	if (s.version != version && !(version == 0x02010000 && s.version == 0x01000000))
		return fail("session version above the file's");
	// A 56-byte header and one 88-byte record per view: 144 bytes for one view, 232 for two.
	const int64_t headerbytes = round8(56 + 88 * (int64_t)s.views);
	if (s.bytes == 0 || !within(at, (int64_t)s.bytes))
		return fail("session size outside the file");
	if ((int64_t)s.metaoffset != headerbytes)
		return fail("meta info header is not behind the session header");
	for (int v = 0; v < s.views; v++) {
		const int64_t r = at + 56 + 88 * v;
		zepixview vi;
		vi.view = get<uint16_t>(r);
		// Views are numbered from 1 in the file, but from 0 in viewinfo.
		if (vi.view != v + 1 || get<uint16_t>(r + 2) != 1)
			return fail("view record numbers wrong");
		vi.framecount = get<int32_t>(r + 4);
		vi.pixeltype = get<uint32_t>(r + 8);
		vi.processtype = get<uint32_t>(r + 12);
		vi.width = get<uint32_t>(r + 16);
		vi.height = get<uint32_t>(r + 20);
		vi.rowbytes = get<uint32_t>(r + 24);
		vi.framebytes = get<int32_t>(r + 28);
		vi.left = get<uint32_t>(r + 32);
		vi.top = get<uint32_t>(r + 36);
		vi.frameoffset = get<uint64_t>(r + 40);
		vi.offsetarray = get<uint64_t>(r + 48);
		vi.framesperbundle = get<int32_t>(r + 56);
		vi.stride = get<int32_t>(r + 60);
		vi.layout = get<uint32_t>(r + 64);
		vi.footerbytes = get<int32_t>(r + 68);
		if (vi.framebytes < 0 || vi.footerbytes < 0 || vi.stride < 0)
			return fail("view record sizes negative");
		// The frame count stands in the first view's record alone and holds for all views; later
		// records must leave it zero.
		if (v > 0 && vi.framecount != 0)
			return fail("a later view record counts frames");
		s.viewinfo.push_back(vi);
	}
	s.frames = s.viewinfo[0].framecount;
	if (s.frames < 1)
		return fail("a finished session without frames");
	return parse_items(s);
}

// Follows the session's items in file order: meta info header, info table, info items, module
// version data, optional processing data, frames. Offsets found here count from item2, the meta
// info header, except the frames' offset, which counts from the session start.
bool zepixreader::parse_items(zepixsession &s)
{
	const int64_t item2 = s.start + (int64_t)s.metaoffset;
	const int64_t end = s.start + (int64_t)s.bytes;
	if (!within(item2, 88) || item2 + 88 > end)
		return fail("meta info header outside the session");
	if (get<uint32_t>(item2) != s.version)
		return fail("meta info version differs");
	// The table sits right behind the 88-byte header and takes 104 bytes: 8 of its own and six
	// entries of 16.
	if (get<int64_t>(item2 + 8) != 88 || get<int32_t>(item2 + 16) != 2 || get<int32_t>(item2 + 20) != 104)
		return fail("metadata info table not behind the meta info header");
	if (get<int32_t>(item2 + 32) != 1 || get<int32_t>(item2 + 36) != 32)
		return fail("session user info entry wrong");
	// Frame user info has one 32-byte record per frame and view, so 10 frames of 2 views need 640
	// bytes.
	if (get<int32_t>(item2 + 56) != 1 || get<int32_t>(item2 + 60) != 32 * s.frames * s.views)
		return fail("frame user info size wrong");
	s.sessionbincapacity = get<int32_t>(item2 + 40);
	s.sessiontextcapacity = get<int32_t>(item2 + 44);
	s.framebincapacity = get<int32_t>(item2 + 64);
	s.frametextcapacity = get<int32_t>(item2 + 68);

	// The table's entries: kinds 1 to 6 in order, each item right behind
	// the one before it (absent items leave zero entries).
	const int64_t table = item2 + 88;
	if (get<uint32_t>(table) != 0x02010000)
		return fail("metadata info table version");
	// Where the next item must start, counted from item2; the first follows the header and the
	// table, at 192.
	int64_t expect = 88 + 104;
	const int64_t fixedsizes[6] = { 16, 24, 56, 56, 24, 32 };
	// Entries are stored by kind, but the items are laid out in this order, so the position check
	// has to visit index 5 before index 4. With all six present they start at 192, 208, 232, 288,
	// 344 and 376, and end at 400.
	const int order[6] = { 0, 1, 2, 3, 5, 4 }; // the attribute info precedes the processing info
	for (int k = 0; k < 6; k++) {
		zepixsession::entry &e = s.entries[k];
		e.kind = get<int32_t>(table + 8 + 16 * k);
		e.bytes = get<int32_t>(table + 12 + 16 * k);
		e.offset = get<int64_t>(table + 16 + 16 * k);
	}
	for (int n = 0; n < 6; n++) {
		const int k = order[n];
		const zepixsession::entry &e = s.entries[k];
		// An entry of zeros marks an absent item. It takes no room, so `expect` stays put; only
		// indexes 3 (replace info) and 4 (processing info) may be absent.
		if (e.kind == 0 && e.bytes == 0 && e.offset == 0) {
			if (k != 3 && k != 4)
				return fail("a required info item is missing");
			continue;
		}
		if (e.kind != k + 1 || e.bytes != fixedsizes[k])
			return fail("metadata info entry kind or size wrong");
		if (e.offset != expect)
			return fail("info item not where the items before it end");
		expect += round8(e.bytes);
	}
	s.hasreplace = s.entries[3].kind != 0;
	s.hasprocess = s.entries[4].kind != 0;
	// File position of item k. An absent item has offset 0 and would land on the meta info header
	// itself, so indexes 3 and 4 are read only once their has-flag is known.
	auto pos = [&](int k) { return item2 + s.entries[k].offset; };

	// Module version data info.
	if (get<int32_t>(pos(0)) != 3 || get<int32_t>(pos(0) + 4) != 248)
		return fail("module version data info wrong");
	// An offset from item2 that hides the member of the same name, which holds the file's version
	// word. It must equal the end of the last info item.
	const int64_t version = get<int64_t>(pos(0) + 8);
	if (version != expect)
		return fail("module version data not behind the info items");
	// Frame stamp info.
	const int64_t fs = pos(1);
	if (get<int32_t>(fs) != 1)
		return fail("frame stamp info kind");
	s.stamppositiontype = get<int32_t>(fs + 4);
	s.stampposition = get<int64_t>(fs + 8);
	if (get<uint16_t>(fs + 16) != s.views)
		return fail("frame stamp info views");
	s.stampvieworder = get<uint16_t>(fs + 18);
	// Time stamp info.
	const int64_t ts = pos(2);
	if (get<int32_t>(ts) != 0x10000 || get<int32_t>(ts + 16) != 4 || get<uint16_t>(ts + 20) != s.views)
		return fail("time stamp info wrong");
	s.timepositiontype = get<int32_t>(ts + 4);
	s.timeposition = get<int64_t>(ts + 8);
	// Details are kept for the first two views at most, although a session may have four.
	for (int v = 0; v < s.views && v < 2; v++) {
		if (get<int32_t>(ts + 24 + 16 * v) != 16)
			return fail("time stamp info entry size");
		s.producer[v] = get<int32_t>(ts + 32 + 16 * v);
		s.timing[v] = get<int32_t>(ts + 36 + 16 * v);
	}
	if (s.hasreplace) {
		const int64_t rp = pos(3);
		s.replacepositiontype = get<int32_t>(rp);
		s.replaceposition = get<int64_t>(rp + 8);
		if (get<uint16_t>(rp + 16) != s.views)
			return fail("replace info views");
		for (int v = 0; v < s.views && v < 2; v++) {
			s.replaceunit[v] = get<int32_t>(rp + 28 + 16 * v);
			s.replaceimageoffset[v] = get<int32_t>(rp + 32 + 16 * v);
			s.replacestep[v] = get<int32_t>(rp + 36 + 16 * v);
		}
	}
	const int64_t at = pos(5);
	if (get<int32_t>(at) != 1)
		return fail("image attribute info kind");
	s.attributepositiontype = get<int32_t>(at + 4);
	if (s.attributepositiontype != 2 && s.attributepositiontype != 3)
		return fail("image attribute position type");
	s.attributeposition = get<int64_t>(at + 8);
	s.attributeflags = get<int32_t>(at + 20);
	if (get<uint16_t>(at + 28) != s.views)
		return fail("image attribute info views");
	for (int32_t t : { s.stamppositiontype, s.timepositiontype })
		if (t != 2 && t != 3)
			return fail("stamp position type");

	// The module version data, then the processing data, then the frames.
	const int64_t vd = item2 + version;
	// Set by parse_versiondata() to the length of the block including its padding; it decides
	// where the following item must begin.
	int64_t vdsize = 0;
	if (!parse_versiondata(s, vd, end, vdsize))
		return false;
	int64_t next = vd + vdsize;
	if (s.hasprocess) {
		const int64_t pi = pos(4);
		if (get<int32_t>(pi) != 1)
			return fail("image processing info kind");
		s.processflags = get<uint64_t>(pi + 8);
		// The processing info item only points to its data; the data itself lies outside the info
		// items, behind the module version data.
		if (item2 + get<int64_t>(pi + 16) != next)
			return fail("image processing data not behind the module version data");
		// 216 bytes: two 4-byte fields, 25 doubles and two more 4-byte fields.
		if (!within(next, 216) || next + 216 > end)
			return fail("image processing data outside the session");
		s.kernelsize = get<int32_t>(next);
		s.kernelflags = get<int32_t>(next + 4);
		for (int k = 0; k < 25; k++)
			s.kernel[k] = get<double>(next + 8 + 8 * k);
		s.processparam1 = get<int32_t>(next + 208);
		s.processparam2 = get<int32_t>(next + 212);
		next += 216;
	}
	// parse_userdata() and slot() measure from this position, so it must be set before they run.
	s.imagedata = next;
	if (s.start + (int64_t)s.viewinfo[0].frameoffset != next)
		return fail("frames not behind the items before them");
	return parse_userdata(s, item2);
}

// Reads the 248-byte fixed part, the 32-byte property header, then an optional property list and
// an optional extraction block. `size` is set only on success, and `end` is the session's end,
// which no part may pass.
bool zepixreader::parse_versiondata(zepixsession &s, int64_t at, int64_t end, int64_t &size)
{
	if (!within(at, 280) || at + 280 > end)
		return fail("module version data outside the session");
	if (get<int32_t>(at) != 248 || get<uint64_t>(at + 8) != 248)
		return fail("module version data fixed part");
	s.moduleversion = text_of(m_bytes, at + 16, 32);
	s.driverversion = text_of(m_bytes, at + 48, 32);
	s.model = text_of(m_bytes, at + 80, 64);
	s.cameraversion = text_of(m_bytes, at + 144, 16);
	s.cameraid = text_of(m_bytes, at + 160, 32);
	if (get<int32_t>(at + 192) != s.views)
		return fail("module version data views");
	// Two geometry entries of 24 bytes from 200 on fill the fixed part up to 248, where the
	// property header starts.
	for (int v = 0; v < s.views && v < 2; v++) {
		const int64_t g = at + 200 + 24 * v;
		if (get<int32_t>(g) != 24)
			return fail("view geometry entry size");
		s.geometry[v].binning = get<int32_t>(g + 8);
		s.geometry[v].voffset = get<int32_t>(g + 12);
		s.geometry[v].hpos = get<uint16_t>(g + 16);
		s.geometry[v].hsize = get<uint16_t>(g + 18);
		s.geometry[v].vpos = get<uint16_t>(g + 20);
		s.geometry[v].vsize = get<uint16_t>(g + 22);
	}
	const int64_t ph = at + 248;
	if (get<int32_t>(ph) != 32)
		return fail("property header size");
	// Both offsets count from the start of this block, and zero means that the part is absent.
	const int64_t list = (int64_t)get<uint64_t>(ph + 8);
	const int64_t extract = (int64_t)get<uint64_t>(ph + 24);
	int64_t bytes = 280;
	if (list != 0) {
		if (list != 280)
			return fail("property list not behind its header");
		const int64_t l = at + list;
		const int32_t n = get<int32_t>(l + 16);
		// The recorded size covers the 20-byte header and the ids, not the values. With 3
		// properties it is 32: ids at 20 to 31, values from 32 on, and the whole list ends at 56.
		if (n < 1 || get<int32_t>(l) != 20 + 4 * n || get<int32_t>(l + 4) != 1 || get<int64_t>(l + 8) != 20 + 4 * n)
			return fail("property list header");
		if (!within(l, 20 + 12 * (int64_t)n) || l + 20 + 12 * (int64_t)n > end)
			return fail("property list outside the session");
		for (int k = 0; k < n; k++) {
			s.propids.push_back(get<uint32_t>(l + 20 + 4 * k));
			s.propvalues.push_back(get<double>(l + 20 + 4 * (int64_t)n + 8 * k));
		}
		bytes += 20 + 12 * (int64_t)n;
	}
	if (extract != 0) {
		// `bytes` is the length so far: 280 without a property list, 336 with one of 3 properties.
		if (extract != bytes)
			return fail("extraction block not behind the property list");
		const int64_t x = at + extract;
		const int32_t n = get<int32_t>(x + 8);
		if (get<int32_t>(x) != 16 || get<int32_t>(x + 12) != 16 || n < 1 || !within(x, 16 + 24 * (int64_t)n))
			return fail("extraction block header");
		// The data starts behind the last of the n 24-byte entries and runs on in entry order
		// without gaps.
		int64_t data = x + 16 + 24 * (int64_t)n;
		for (int k = 0; k < n; k++) {
			const int64_t e = x + 16 + 24 * k;
			const int32_t databytes = get<int32_t>(e + 20);
			// An entry's offset counts from the entry itself, not from the block, so e is added
			// before comparing.
			if (get<int32_t>(e) != 24 || e + (int64_t)get<uint64_t>(e + 8) != data || databytes < 0 ||
			    !within(data, databytes) || data + databytes > end)
				return fail("extraction entry");
			zepixsession::extraction r;
			r.view = get<int32_t>(e + 4);
			r.kind = get<int32_t>(e + 16);
			r.data = m_bytes.substr((size_t)data, (size_t)databytes);
			s.extractions.push_back(r);
			data += databytes;
		}
		// Replaces the running length with the distance to the end of the last extraction's data,
		// which takes in the list and the entries.
		bytes = data - at;
	}
	// Padded to 8 bytes for the item that follows: a list of 2 properties ends at 324, which gives
	// 328.
	size = round8(bytes);
	if (at + size > end)
		return fail("module version data outside the session");
	return true;
}

// Checks what lies behind the start of the frames: image data, optional frame offset arrays, frame
// user info and data, then session user info and data, which must reach exactly to the session's
// end.
bool zepixreader::parse_userdata(zepixsession &s, int64_t item2)
{
	const int64_t end = s.start + (int64_t)s.bytes;
	const int64_t frameinfo = item2 + get<int64_t>(item2 + 48);
	const int64_t sessioninfo = item2 + get<int64_t>(item2 + 24);
	bool offsets = false;
	// One view with bit 0x4 set is enough: the arrays are then expected for every view.
	for (const zepixview &v : s.viewinfo)
		if (v.processtype & 0x4)
			offsets = true;
	const int64_t block = round8((int64_t)s.frames * 8);
	const int64_t arrays = offsets ? s.views * block : 0;
	// The image data is what remains between its start and the arrays. With frames from 1000,
	// frame user info at 5048 and 3 frames of 2 views, the arrays take 48 bytes and the images
	// 4000.
	s.imagebytes = frameinfo - arrays - s.imagedata;
	if (s.imagebytes <= 0 || frameinfo > end)
		return fail("image data size");
	const zepixview &first = s.viewinfo[0];
	if (offsets) {
		const int64_t at = s.imagedata + s.imagebytes;
		for (int v = 0; v < s.views; v++) {
			// The view record gives the array's place counted from the start of the image data;
			// the arrays follow one another in view order.
			if ((int64_t)s.viewinfo[(size_t)v].offsetarray != at - s.imagedata + v * block)
				return fail("frame offset array position");
			std::vector<int64_t> list;
			for (int k = 0; k < s.frames; k++) {
				const int64_t o = get<int64_t>(at + v * block + 8 * k);
				// Offsets count from the start of the image data, and each must begin inside it.
				// Their order and the frames' lengths are not checked.
				if (o < 0 || o >= s.imagebytes)
					return fail("frame offset outside the image data");
				list.push_back(o);
			}
			s.frameoffsets.push_back(list);
		}
	} else {
		const int64_t fpb = first.framesperbundle > 0 ? first.framesperbundle : 1;
		// Without arrays, frames lie in slots of equal stride, each holding one bundle. 7 frames
		// at 3 per bundle take 3 slots, and the last slot has full length though it holds one
		// frame.
		const int64_t slots = (s.frames + fpb - 1) / fpb;
		if (slots * first.stride != s.imagebytes)
			return fail("image data is not the frames' slots");
	}

	// Frame user data: one entry per view and frame, their bytes in order.
	const int64_t entries = (int64_t)s.frames * s.views;
	const int64_t data = frameinfo + 32 * entries;
	if (!within(frameinfo, 32 * entries) || data > end)
		return fail("frame user info outside the session");
	// The offset from item2 at which the next user data must start; the first bytes follow the
	// last 32-byte entry.
	int64_t running = data - item2;
	for (int v = 0; v < s.views; v++) {
		std::vector<zepixuser> users;
		for (int k = 0; k < s.frames; k++) {
			// Entries run through all frames of one view before the next view: with 10 frames,
			// frame 0 of the second view is entry 10.
			const int64_t e = frameinfo + 32 * ((int64_t)v * s.frames + k);
			const int64_t bin = get<int64_t>(e);
			const int32_t binbytes = get<int32_t>(e + 8);
			const int64_t text = get<int64_t>(e + 16);
			const int32_t textbytes = get<int32_t>(e + 24);
			// Binary data, then text, each starting where the last ended, so even an entry without
			// data must name the current position. The capacities come from the meta info header.
			if (bin != running || text != bin + binbytes || binbytes < 0 || textbytes < 0 ||
			    binbytes > s.framebincapacity || textbytes > s.frametextcapacity ||
			    item2 + text + textbytes > end)
				return fail("frame user info entry");
			zepixuser u;
			u.bin = m_bytes.substr((size_t)(item2 + bin), (size_t)binbytes);
			u.text = m_bytes.substr((size_t)(item2 + text), (size_t)textbytes);
			u.codepage = get<uint32_t>(e + 28);
			users.push_back(u);
			running = text + textbytes;
		}
		s.frameuser.push_back(users);
	}
	// Only the end of all frame user data is padded, not the single entries; the rounding applies
	// to the file position.
	if (sessioninfo != round8(item2 + running))
		return fail("session user info not behind the frame user data");
	const int64_t bin = get<int64_t>(sessioninfo);
	const int32_t binbytes = get<int32_t>(sessioninfo + 8);
	const int64_t text = get<int64_t>(sessioninfo + 16);
	const int32_t textbytes = get<int32_t>(sessioninfo + 24);
	// The session's own data starts directly behind its 32-byte info record, with the text right
	// after the binary part.
	if (item2 + bin != sessioninfo + 32 || text != bin + binbytes || binbytes < 0 || textbytes < 0 ||
	    binbytes > s.sessionbincapacity || textbytes > s.sessiontextcapacity)
		return fail("session user info");
	// Closes the chain: after padding, the last byte of text must meet the size in the session
	// header.
	if (round8(item2 + text + textbytes) != end)
		return fail("session size is not the end of its user data");
	s.sessionuser.bin = m_bytes.substr((size_t)(item2 + bin), (size_t)binbytes);
	s.sessionuser.text = m_bytes.substr((size_t)(item2 + text), (size_t)textbytes);
	s.sessionuser.codepage = get<uint32_t>(sessioninfo + 28);
	return true;
}

// Gives the raw bytes in which frame k of session si is stored, for image() and footer() to cut
// up. False for an index out of range or a place outside the image data; `bytes` is then left
// unchanged.
bool zepixreader::slot(int si, int k, std::string &bytes) const
{
	if (si < 0 || si >= (int)sessions.size())
		return false;
	const zepixsession &s = sessions[(size_t)si];
	if (k < 0 || k >= s.frames)
		return false;
	const zepixview &first = s.viewinfo[0];
	const int64_t fpb = first.framesperbundle > 0 ? first.framesperbundle : 1;
	int64_t at, n;
	if (!s.frameoffsets.empty()) {
		at = s.imagedata + s.frameoffsets[0][(size_t)k];
		// An offset array gives no lengths, so the result runs to the end of the image data and
		// may include later frames.
		n = s.imagedata + s.imagebytes - at;
	} else {
		// Frames of one bundle share a slot: at 3 per bundle, frames 3, 4 and 5 all give slot 1.
		at = s.start + (int64_t)first.frameoffset + (k / fpb) * first.stride;
		n = first.stride;
	}
	if (at < s.imagedata || at + n > s.imagedata + s.imagebytes)
		return false;
	bytes = m_bytes.substr((size_t)at, (size_t)n);
	return true;
}

// Cuts one view's image out of the frame's slot, where each frame's views lie side by side and the
// bundle's frames follow one another.
bool zepixreader::image(int si, int v, int k, std::string &bytes) const
{
	std::string whole;
	// slot() has to come first: it checks si, which the view check then uses as an index.
	if (!slot(si, k, whole) || v < 0 || v >= sessions[(size_t)si].views)
		return false;
	const zepixsession &s = sessions[(size_t)si];
	const int64_t fpb = s.viewinfo[0].framesperbundle > 0 ? s.viewinfo[0].framesperbundle : 1;
	int64_t all = 0, before = 0;
	for (int c = 0; c < s.views; c++) {
		all += s.viewinfo[(size_t)c].framebytes;
		if (c < v)
			before += s.viewinfo[(size_t)c].framebytes;
	}
	// With views of 100 and 50 bytes and 3 frames per bundle, the second view of frame 4 starts at
	// 1 * 150 + 100 = 250.
	const int64_t at = (k % fpb) * all + before;
	const int64_t n = s.viewinfo[(size_t)v].framebytes;
	if (at + n > (int64_t)whole.size())
		return false;
	bytes = whole.substr((size_t)at, (size_t)n);
	return true;
}

// Gives what is left of the slot behind the images of a whole bundle, so frames of one bundle get
// the same bytes. The cut does not use the recorded footer size, so any padding up to the stride
// is included.
bool zepixreader::footer(int si, int k, std::string &bytes) const
{
	std::string whole;
	if (!slot(si, k, whole))
		return false;
	const zepixsession &s = sessions[(size_t)si];
	const int64_t fpb = s.viewinfo[0].framesperbundle > 0 ? s.viewinfo[0].framesperbundle : 1;
	int64_t all = 0;
	for (const zepixview &v : s.viewinfo)
		all += v.framebytes;
	// A slot exactly as long as its images passes and gives an empty footer.
	if (fpb * all > (int64_t)whole.size())
		return false;
	bytes = whole.substr((size_t)(fpb * all));
	return true;
}

} // namespace zelotest
