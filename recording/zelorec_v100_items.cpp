/*
 * Recording session: the bytes of each session item. Offsets inside the
 * info items count from the meta info header (item 2); an item whose target
 * has no known offset yet is written with 0 there and written again when
 * the session ends.
 */
#include "zelorec_v100.h"

#include <string.h>

#include "imageprocess.h"
#include "viewbase.h"

namespace {

/* How an item is composed, by its code. */
struct itemrow {
	uint32_t code;
	// Each writer returns 1 on success or a negative error, and write_item_by_code passes that on
	// unchanged.
	int (ZELOREC_v100::*write)();
};

} // namespace

/* Needs the private members: a friend-free table of member pointers. */
int ZELOREC_v100::write_item_by_code(uint32_t code)
{
	static const itemrow rows[] = {
		{ ZEPIXITEM_METAINFO, &ZELOREC_v100::write_metainfo },
		{ ZEPIXITEM_METADATAINFO, &ZELOREC_v100::write_metadatainfo },
		{ ZEPIXITEM_VERSIONINFO, &ZELOREC_v100::write_versioninfo },
		{ ZEPIXITEM_FRAMESTAMPINFO, &ZELOREC_v100::write_framestampinfo },
		{ ZEPIXITEM_TIMESTAMPINFO, &ZELOREC_v100::write_timestampinfo },
		{ ZEPIXITEM_REPLACEINFO, &ZELOREC_v100::write_replaceinfo },
		{ ZEPIXITEM_ATTRIBUTEINFO, &ZELOREC_v100::write_attributeinfo },
		{ ZEPIXITEM_PROCESSINFO, &ZELOREC_v100::write_processinfo },
		{ ZEPIXITEM_VERSIONDATA, &ZELOREC_v100::write_versiondata },
		{ ZEPIXITEM_PROCESSDATA, &ZELOREC_v100::write_processdata },
		{ ZEPIXITEM_FRAMEOFFSETS, &ZELOREC_v100::write_frameoffsets },
		{ ZEPIXITEM_FRAMEUSERINFO, &ZELOREC_v100::write_frameuserinfo },
		{ ZEPIXITEM_FRAMEUSERDATA, &ZELOREC_v100::write_frameuserdata },
		{ ZEPIXITEM_SESSIONUSERINFO, &ZELOREC_v100::write_sessionuserinfo },
		{ ZEPIXITEM_SESSIONUSERDATA, &ZELOREC_v100::write_sessionuserdata },
		{ 0, nullptr },
	};
	// The end of the table is marked by the null member pointer, not by the code 0. A code that is
	// not in the table gives ZELOERR_UNREACH.
	for (const itemrow *row = rows; row->write != nullptr; row++)
		if (row->code == code)
			return (this->*row->write)();
	return ZELOERR_UNREACH;
}

namespace {

/* An item's bytes, padded to its table size. */
class itembytes
{
public:
	// The buffer starts as zeros, so gaps and padding are written as zero bytes. A size of zero or
	// less gives an empty buffer.
	explicit itembytes(int64_t size) : m_bytes((size_t)(size > 0 ? size : 0), 0) {}
	template<typename T> void put(int64_t at, const T &value)
	{
		// A value that does not fit completely is dropped without an error. The item's table size
		// must therefore be computed with the same layout as its writer uses, or the end of the
		// item would stay zero.
		if (at >= 0 && at + (int64_t)sizeof value <= (int64_t)m_bytes.size())
			memcpy(m_bytes.data() + at, &value, sizeof value);
	}
	void put(int64_t at, const void *data, int64_t n)
	{
		if (n > 0 && at >= 0 && at + n <= (int64_t)m_bytes.size())
			memcpy(m_bytes.data() + at, data, (size_t)n);
	}
	const uint8_t *data() const { return m_bytes.data(); }
	int64_t size() const { return (int64_t)m_bytes.size(); }

private:
	std::vector<uint8_t> m_bytes;
};

/* The element and base ids of the sub-array properties. */
bool is_id(int32_t id, int32_t base)
{
	// Ignores the view number in bits 24 to 27 and the element index in the lowest four bits, so
	// base + 0x02000003 still matches base. The base id itself must have those bits clear.
	return (id & ~0x0F00000F) == base;
}

} // namespace

// Distance from the meta info header to an item, the form in which offsets are stored in the file.
// The result is -1 when the session has no such item or one of the two offsets is not known yet;
// callers store 0 for it or refuse to write.
int64_t ZELOREC_v100::relative_to_metainfo(uint32_t code)
{
	int64_t meta = 0, at = 0;
	if (!has_item(code) || get_dataoffset(ZEPIXITEM_METAINFO, meta) < 0 || get_dataoffset(code, at) < 0)
		return -1;
	return at - meta;
}

// Tells a reader of the file whether the footer belongs to a bundle or to a single frame. Emulated
// bundles count as single frames here.
int ZELOREC_v100::positiontype() const
{
	return m_framesperbundle > 1 && !m_bundleemulation ? ZEPIX_POSITION_BUNDLEFOOTER : ZEPIX_POSITION_FOOTER;
}

// One view needs no order. With several, the value depends on whether a footer covers one frame or
// a bundle of them.
int ZELOREC_v100::vieworder() const
{
	if (m_views <= 1)
		return 0;
	return m_framesperbundle == 1 ? 1 : 2;
}

/* Writes `bytes` at the item's offset and sets its status. */
#define WRITE_ITEM(code, bytes, status)                                                                               \
	do {                                                                                                          \
		int64_t offset_ = 0;                                                                                  \
		int r_ = get_dataoffset(code, offset_);                                                               \
		if (r_ < 0)                                                                                           \
			return r_;                                                                                    \
		r_ = write_item(m_sessionstart + offset_, (bytes).data(), (bytes).size());                           \
		if (r_ < 0)                                                                                           \
			return r_;                                                                                    \
		set_itemstatus(code, status);                                                                         \
		return 1;                                                                                             \
	} while (0)

// Header to which the stored offsets of the info items refer. It can be written at the start of a
// session, when the user info items have no place yet, and once more at the end with their real
// offsets.
int ZELOREC_v100::write_metainfo()
{
	ZEPIX_METAINFO m;
	memset(&m, 0, sizeof m);
	m.version = m_version;
	const int64_t table = relative_to_metainfo(ZEPIXITEM_METADATAINFO);
	const int64_t session = relative_to_metainfo(ZEPIXITEM_SESSIONUSERINFO);
	const int64_t frame = relative_to_metainfo(ZEPIXITEM_FRAMEUSERINFO);
	m.tableoffset = table > 0 ? table : 0;
	m.tablekind = 2;
	m.tablebytes = (int32_t)get_itemsize(ZEPIXITEM_METADATAINFO);
	m.sessionuseroffset = session > 0 ? session : 0;
	m.sessionuserkind = 1;
	m.sessionuserbytes = (int32_t)get_itemsize(ZEPIXITEM_SESSIONUSERINFO);
	m.sessionbincapacity = m_sessionbincapacity;
	m.sessiontextcapacity = m_sessiontextcapacity;
	m.frameuseroffset = frame > 0 ? frame : 0;
	m.frameuserkind = 1;
	m.frameuserbytes = (int32_t)get_itemsize(ZEPIXITEM_FRAMEUSERINFO);
	m.framebincapacity = m_framebincapacity;
	m.frametextcapacity = m_frametextcapacity;
	itembytes b(get_itemsize(ZEPIXITEM_METAINFO));
	b.put(0, m);
	// The status tells whether another write is needed: while either user info offset is missing
	// it remains at STATUS_POINTSUNKNOWN. The macro returns from the method in all cases and sets
	// the status only after the write has succeeded.
	WRITE_ITEM(ZEPIXITEM_METAINFO, b, session > 0 && frame > 0 ? STATUS_COMPLETE : STATUS_POINTSUNKNOWN);
}

// Table that leads to the other info items. An item's place is its kind minus 1, so an item the
// session lacks leaves a zeroed entry instead of letting the later ones move up.
int ZELOREC_v100::write_metadatainfo()
{
	const struct {
		uint32_t code;
		int32_t kind;
	} entries[6] = {
		{ ZEPIXITEM_VERSIONINFO, 1 }, { ZEPIXITEM_FRAMESTAMPINFO, 2 }, { ZEPIXITEM_TIMESTAMPINFO, 3 },
		{ ZEPIXITEM_REPLACEINFO, 4 }, { ZEPIXITEM_PROCESSINFO, 5 },    { ZEPIXITEM_ATTRIBUTEINFO, 6 },
	};
	ZEPIX_METADATAINFO t;
	memset(&t, 0, sizeof t);
	t.version = ZEPIX_VERSION_BIDIRECTION;
	for (int i = 0; i < 6; i++) {
		const int64_t at = relative_to_metainfo(entries[i].code);
		if (at < 0)
			continue;
		t.entries[i].kind = entries[i].kind;
		// The processing info's size is its own whatever the alignment.
		t.entries[i].bytes = entries[i].code == ZEPIXITEM_PROCESSINFO ? (int32_t)sizeof(ZEPIX_PROCESSINFO)
									   : (int32_t)get_itemsize(entries[i].code);
		t.entries[i].offset = at;
	}
	itembytes b(get_itemsize(ZEPIXITEM_METADATAINFO));
	b.put(0, t);
	WRITE_ITEM(ZEPIXITEM_METADATAINFO, b, STATUS_COMPLETE);
}

// Points to the version data and gives the size of its fixed part. Like the header, it stays at
// STATUS_POINTSUNKNOWN until that item has an offset.
int ZELOREC_v100::write_versioninfo()
{
	ZEPIX_VERSIONINFO r;
	memset(&r, 0, sizeof r);
	r.kind = 3;
	r.fixedbytes = (int32_t)sizeof(ZEPIX_VERSIONDATA);
	const int64_t at = relative_to_metainfo(ZEPIXITEM_VERSIONDATA);
	r.offset = at > 0 ? at : 0;
	itembytes b(get_itemsize(ZEPIXITEM_VERSIONINFO));
	b.put(0, r);
	WRITE_ITEM(ZEPIXITEM_VERSIONINFO, b, at > 0 ? STATUS_COMPLETE : STATUS_POINTSUNKNOWN);
}

int ZELOREC_v100::write_framestampinfo()
{
	ZEPIX_FRAMESTAMPINFO r;
	memset(&r, 0, sizeof r);
	r.kind = 1;
	r.positiontype = positiontype();
	// Offset of the stamps within the footer, the same value that read_stamps adds to the base. -1
	// marks a footer without this part; the time stamp, replace and attribute items follow the
	// same rule with parts 1, 2 and 3.
	r.position = m_footerparts[0].present ? m_footerparts[0].offset : -1;
	r.views = (uint16_t)m_views;
	r.vieworder = (uint16_t)vieworder();
	itembytes b(get_itemsize(ZEPIXITEM_FRAMESTAMPINFO));
	b.put(0, r);
	WRITE_ITEM(ZEPIXITEM_FRAMESTAMPINFO, b, STATUS_COMPLETE);
}

int ZELOREC_v100::write_timestampinfo()
{
	ZEPIX_TIMESTAMPINFO r;
	memset(&r, 0, sizeof r);
	r.kind = 0x10000;
	r.positiontype = positiontype();
	r.position = m_footerparts[1].present ? m_footerparts[1].offset : -1;
	r.four = 4;
	r.views = (uint16_t)m_views;
	r.vieworder = (uint16_t)vieworder();
	// One entry for each view, taken from its store. The second limit keeps the loop inside the
	// fixed array of the file structure.
	for (int v = 0; v < m_views && v < ZEPIX_MAXVIEWS_RECORDED; v++)
		r.entries[v] = { 16, 0, m_stores[(size_t)v].producer, m_stores[(size_t)v].timing };
	itembytes b(get_itemsize(ZEPIXITEM_TIMESTAMPINFO));
	b.put(0, r);
	WRITE_ITEM(ZEPIXITEM_TIMESTAMPINFO, b, STATUS_COMPLETE);
}

int ZELOREC_v100::write_replaceinfo()
{
	ZEPIX_REPLACEINFO r;
	memset(&r, 0, sizeof r);
	r.positiontype = positiontype();
	r.position = m_footerparts[2].present ? m_footerparts[2].offset : -1;
	r.views = (uint16_t)m_views;
	r.vieworder = (uint16_t)vieworder();
	for (int v = 0; v < m_views && v < ZEPIX_MAXVIEWS_RECORDED; v++) {
		const ZELOREC_VIEWMETAINFOv100 &s = m_stores[(size_t)v];
		// These are the values restore_replacedata works with: the number of bytes, where they
		// belong in the image, and how many frames apart the marker appears. A unit of 0 means
		// there is nothing to put back.
		r.entries[v] = { 16, s.replaceunit, s.replaceoffset, s.replacestep };
	}
	itembytes b(get_itemsize(ZEPIXITEM_REPLACEINFO));
	b.put(0, r);
	WRITE_ITEM(ZEPIXITEM_REPLACEINFO, b, STATUS_COMPLETE);
}

int ZELOREC_v100::write_attributeinfo()
{
	ZEPIX_ATTRIBUTEINFO r;
	memset(&r, 0, sizeof r);
	r.kind = 1;
	r.positiontype = positiontype();
	r.position = m_footerparts[3].present ? m_footerparts[3].offset : -1;
	viewbase *v = view();
	// Without a view object the flags are 0, so no attribute is claimed to be available.
	r.availableflags = v != nullptr ? v->get_imageattribute_availableflag() : 0;
	r.views = (uint16_t)m_views;
	r.vieworder = (uint16_t)vieworder();
	itembytes b(get_itemsize(ZEPIXITEM_ATTRIBUTEINFO));
	b.put(0, r);
	WRITE_ITEM(ZEPIXITEM_ATTRIBUTEINFO, b, STATUS_COMPLETE);
}

int ZELOREC_v100::write_processinfo()
{
	// This item has no meaning in a session without high contrast support, so asking for it is an
	// error. Supported but switched off is a valid state and is stored as flags 0.
	if (!m_hcsupported)
		return ZELOERR_UNREACH;
	ZEPIX_PROCESSINFO r;
	memset(&r, 0, sizeof r);
	r.kind = 1;
	r.flags = m_hcenabled ? 1 : 0;
	const int64_t at = relative_to_metainfo(ZEPIXITEM_PROCESSDATA);
	r.dataoffset = at > 0 ? (uint64_t)at : 0;
	itembytes b(get_itemsize(ZEPIXITEM_PROCESSINFO));
	b.put(0, r);
	WRITE_ITEM(ZEPIXITEM_PROCESSINFO, b, STATUS_COMPLETE);
}

int ZELOREC_v100::write_processdata()
{
	ZEPIX_PROCESSDATA r;
	memset(&r, 0, sizeof r);
	// Supported but off at session start: all zero.
	if (m_hcenabled) {
		r.kernelsize = m_hckernelsize;
		// Only bit 0 is kept, the one do_imageprocess_highcontrast tests before it passes the
		// kernel on.
		r.flags = m_hckernelflags & 1;
		memcpy(r.kernel, m_hckernel, sizeof r.kernel);
		r.param1 = m_hcparam1;
		r.param2 = m_hcparam2;
	}
	itembytes b(get_itemsize(ZEPIXITEM_PROCESSDATA));
	b.put(0, r);
	WRITE_ITEM(ZEPIXITEM_PROCESSDATA, b, STATUS_COMPLETE);
}

// Size of the version data item, which must follow the layout in write_versiondata step by step. A
// property takes 12 bytes, 4 for its id and 8 for its value, after a head of 20: ten properties
// need 140 bytes. Extractions add a head of 16, 24 bytes for each entry, and their data.
int64_t ZELOREC_v100::calc_sizeof_zeloverdata()
{
	int64_t bytes = (int64_t)sizeof(ZEPIX_VERSIONDATA) + (int64_t)sizeof(ZEPIX_PROPHEADER);
	if (!m_recprops.empty())
		bytes += 20 + 12 * (int64_t)m_recprops.size();
	if (!m_extractions.empty()) {
		bytes += 16 + 24 * (int64_t)m_extractions.size();
		for (const extraction &e : m_extractions)
			bytes += (int64_t)e.data.size();
	}
	return m_sizeof.round(bytes);
}

// Besides composing the item this sets state that reading depends on: the alignment in
// m_imageprocess and m_bidirectional, which lockframe and copyframe test. The order in the file is
// fixed part, property header, property list, extraction list.
int ZELOREC_v100::write_versiondata()
{
	viewbase *v = view();
	ZEPIX_VERSIONDATA d;
	memset(&d, 0, sizeof d);
	d.fixedbytes = (int32_t)sizeof d;
	d.propheaderoffset = sizeof d;
	if (v != nullptr) {
		v->getstring(ZELO_IDSTR_MODULEVERSION, d.moduleversion, (int)sizeof d.moduleversion);
		v->getstring(ZELO_IDSTR_DRIVERVERSION, d.driverversion, (int)sizeof d.driverversion);
		v->getstring(ZELO_IDSTR_MODEL, d.model, (int)sizeof d.model);
		v->getstring(ZELO_IDSTR_CAMERAVERSION, d.cameraversion, (int)sizeof d.cameraversion);
		v->getstring(ZELO_IDSTR_CAMERAID, d.cameraid, (int)sizeof d.cameraid);
		// The texts are stored as fields: never without their end.
		d.moduleversion[sizeof d.moduleversion - 1] = 0;
		d.driverversion[sizeof d.driverversion - 1] = 0;
		d.model[sizeof d.model - 1] = 0;
		d.cameraversion[sizeof d.cameraversion - 1] = 0;
		d.cameraid[sizeof d.cameraid - 1] = 0;
		// These models expand their run-length rows in 16-byte units.
		const char *k72455 = strstr(d.model, "K72455-");
		// The 7 steps over the characters just matched, so that the second test looks at the two
		// that follow them: a name that continues with 01 is left out. The first test accepts a
		// match at the beginning of the name, the second anywhere in it.
		if (strncmp(d.model, "K17816-", 7) == 0 || (k72455 != nullptr && strncmp(k72455 + 7, "01", 2) != 0))
			m_imageprocess->set_dataalignment(16);
	}
	d.views = m_views;
	double mode = 0;
	// Subarray counts as on only if the mode can be read and equals 2. In any other case the
	// positions below are stored as 0.
	const bool subarray = read_property(ZELO_IDPROP_SUBARRAYMODE, mode) >= 0 && mode == 2;
	int32_t voffset = 0;
	for (int i = 0; i < m_views && i < ZEPIX_MAXVIEWS_RECORDED; i++) {
		// Properties that exist per view carry the view number, counted from 1, in the top byte:
		// for the second view the base gets 0x02000000 added. Other properties are asked for by
		// their base id, so the views share one value.
		auto id = [&](int32_t base) { return is_property_perview(base) ? (int32_t)((uint32_t)(i + 1) << 24 | (uint32_t)base) : base; };
		// A value the view cannot give is 0.
		double binning = 0, hpos = 0, hsize = 0, vpos = 0, vsize = 0;
		read_property(id(ZELO_IDPROP_BINNING), binning);
		read_property(id(ZELO_IDPROP_SUBARRAYHSIZE), hsize);
		read_property(id(ZELO_IDPROP_SUBARRAYVSIZE), vsize);
		if (subarray) {
			read_property(id(ZELO_IDPROP_SUBARRAYHPOS), hpos);
			read_property(id(ZELO_IDPROP_SUBARRAYVPOS), vpos);
		}
		ZEPIX_VIEWGEOMETRY &g = d.geometry[i];
		g.bytes = (int32_t)sizeof g;
		g.binning = (int32_t)binning;
		// Views that share one image stack in it.
		g.voffset = m_views >= 2 && m_onecameramultiview ? voffset : 0;
		g.hpos = (uint16_t)hpos;
		g.hsize = (uint16_t)hsize;
		g.vpos = (uint16_t)vpos;
		g.vsize = (uint16_t)vsize;
		voffset += (int32_t)vsize;
	}

	const int64_t count = (int64_t)m_recprops.size();
	// Must equal the property part in calc_sizeof_zeloverdata, because the place of the extraction
	// list is derived from it.
	const int64_t listbytes = count > 0 ? 20 + 12 * count : 0;
	ZEPIX_PROPHEADER h;
	memset(&h, 0, sizeof h);
	h.bytes = (int32_t)sizeof h;
	h.listoffset = count > 0 ? sizeof d + sizeof h : 0;
	h.extractoffset = m_extractions.empty() ? 0 : (uint64_t)(sizeof d + sizeof h + listbytes);

	itembytes b(calc_sizeof_zeloverdata());
	b.put(0, d);
	b.put((int64_t)sizeof d, h);
	int64_t at = (int64_t)sizeof d + (int64_t)sizeof h;
	// Cleared first, so that writing the item again does not keep an old answer. It becomes 1 only
	// if the list contains the readout direction and the view asks for bidirectional processing.
	m_bidirectional = 0;
	if (count > 0) {
		// The ids come first and the values after them, at 20 + 4 * count. With three properties
		// the ids start at 20, the values at 32, and the list ends at 56, which is 20 + 12 * 3.
		b.put(at, (int32_t)(20 + 4 * count));
		b.put(at + 4, (int32_t)1);
		b.put(at + 8, (uint64_t)(20 + 4 * count));
		b.put(at + 16, (int32_t)count);
		viewbase *vw = view();
		const bool bidirection = vw != nullptr && vw->is_necessary_bidirection_imageprocess();
		for (int64_t k = 0; k < count; k++) {
			const int32_t pid = m_recprops[(size_t)k];
			b.put(at + 20 + 4 * k, (uint32_t)pid);
			double value = 0;
			if (is_id(pid, ZELO_IDPROP_SUBARRAYHPOS) || is_id(pid, ZELO_IDPROP_SUBARRAYVPOS)) {
				// With subarray off the camera may still hold an old position, but the whole image
				// is recorded, so 0 is stored.
				if (subarray)
					read_property(pid, value);
			} else if (is_id(pid, ZELO_IDPROP_SUBARRAYHSIZE)) {
				// With subarray off the size that applies is that of the whole image, not the
				// subarray property; the vertical size below is handled alike.
				read_property(subarray ? pid : ZELO_IDPROP_IMAGEWIDTH, value);
			} else if (is_id(pid, ZELO_IDPROP_SUBARRAYVSIZE)) {
				read_property(subarray ? pid : ZELO_IDPROP_IMAGEHEIGHT, value);
			} else if (is_id(pid, ZELO_IDPROP_READOUTDIRECTION)) {
				read_property(pid, value);
				if (bidirection) {
					// The stored value is marked by adding 0x10000000 to the property's own value,
					// and frames of this session are then checked for their direction one by one
					// when read.
					value = (double)((int64_t)value + 0x10000000);
					m_bidirectional = 1;
				}
			} else {
				read_property(pid, value);
			}
			b.put(at + 20 + 4 * count + 8 * k, value);
		}
		at += listbytes;
	}
	if (!m_extractions.empty()) {
		const int64_t n = (int64_t)m_extractions.size();
		b.put(at, (int32_t)16);
		b.put(at + 8, (int32_t)n);
		b.put(at + 12, (int32_t)16);
		// The data blocks follow the last entry: for two extractions the entries are at 16 and 40
		// and the data begins at 64, counted from the start of this list.
		int64_t data = at + 16 + 24 * n;
		for (int64_t k = 0; k < n; k++) {
			const extraction &e = m_extractions[(size_t)k];
			const int64_t entry = at + 16 + 24 * k;
			ZEPIX_EXTRACTENTRY r;
			memset(&r, 0, sizeof r);
			r.bytes = (int32_t)sizeof r;
			r.viewindex = (int32_t)k;
			// The offset counts from the entry itself, not from the list. In the example above the
			// first entry stores 64 - 16 = 48.
			r.dataoffset = (uint64_t)(data - entry);
			r.kind = e.kind;
			r.databytes = (int32_t)e.data.size();
			b.put(entry, r);
			b.put(data, e.data.data(), (int64_t)e.data.size());
			data += (int64_t)e.data.size();
		}
	}
	WRITE_ITEM(ZEPIXITEM_VERSIONDATA, b, STATUS_COMPLETE);
}

// Stores the offset tables one after another, each view in a block of the same rounded size, so
// that view v starts at v * block even if its table is shorter or empty. The unused rest stays
// zero.
int ZELOREC_v100::write_frameoffsets()
{
	const int64_t frames = frame_count();
	const int64_t block = m_sizeof.round(frames * 8);
	itembytes b(get_itemsize(ZEPIXITEM_FRAMEOFFSETS));
	{
		// The lock covers only the copy into b and is released before the write to the file, so
		// other users of the tables do not wait for the disk.
		std::lock_guard<std::mutex> lock(m_storelock);
		for (size_t v = 0; v < m_stores.size(); v++) {
			const std::vector<int64_t> &offsets = m_stores[v].frameoffset;
			const int64_t n = frames < (int64_t)offsets.size() ? frames : (int64_t)offsets.size();
			b.put((int64_t)v * block, offsets.data(), n * 8);
		}
	}
	WRITE_ITEM(ZEPIXITEM_FRAMEOFFSETS, b, STATUS_COMPLETE);
}

// Writes one entry for each frame of each view, pointing into the frame user data. The running
// offset assumes the packing of write_frameuserdata: view after view, frame after frame, binary
// before text. Any change of that order must be made in both methods.
int ZELOREC_v100::write_frameuserinfo()
{
	const int64_t frames = frame_count();
	int64_t running = relative_to_metainfo(ZEPIXITEM_FRAMEUSERDATA);
	if (running < 0)
		return ZELOERR_UNREACH;
	itembytes b(get_itemsize(ZEPIXITEM_FRAMEUSERINFO));
	int64_t at = 0;
	for (const ZELOREC_VIEWMETAINFOv100 &s : m_stores) {
		for (int64_t i = 0; i < frames && i < (int64_t)s.bincount.size(); i++, at += (int64_t)sizeof(ZEPIX_USERINFO)) {
			ZEPIX_USERINFO e;
			memset(&e, 0, sizeof e);
			// With running at 1000, 10 binary bytes and 6 of text, the binary part is at 1000, the
			// text at 1010, and the next frame starts at 1016. A frame without data gets zero
			// lengths and does not move the offset.
			e.binoffset = running;
			e.binbytes = s.bincount[(size_t)i];
			e.textoffset = running + e.binbytes;
			e.textbytes = s.textcount[(size_t)i];
			e.codepage = s.codepage[(size_t)i];
			b.put(at, e);
			running += (int64_t)e.binbytes + e.textbytes;
		}
	}
	WRITE_ITEM(ZEPIXITEM_FRAMEUSERINFO, b, STATUS_COMPLETE);
}

// Packs the user data for the file. In memory a frame has slots of fixed capacity, here only the
// bytes in use are written, one part directly behind the other.
int ZELOREC_v100::write_frameuserdata()
{
	const int64_t frames = frame_count();
	const int64_t fps = m_framespersession.load();
	itembytes b(get_itemsize(ZEPIXITEM_FRAMEUSERDATA));
	int64_t at = 0;
	for (const ZELOREC_VIEWMETAINFOv100 &s : m_stores) {
		for (int64_t i = 0; i < frames && i < (int64_t)s.bincount.size(); i++) {
			const int64_t bin = s.bincount[(size_t)i], text = s.textcount[(size_t)i];
			b.put(at, s.userdata.data() + i * m_framebincapacity, bin);
			at += bin;
			// The text slots begin after the binary slots of the full session capacity, not of the
			// frames recorded so far. With room for 100 frames, 16 binary bytes and 32 text bytes
			// each, the text of frame 2 is at 1600 + 64 = 1664.
			b.put(at, s.userdata.data() + fps * m_framebincapacity + i * m_frametextcapacity, text);
			at += text;
		}
	}
	WRITE_ITEM(ZEPIXITEM_FRAMEUSERDATA, b, STATUS_COMPLETE);
}

// Single entry for the user data of the session. It needs the data item's offset and fails without
// it, so the place of that item has to be settled first.
int ZELOREC_v100::write_sessionuserinfo()
{
	const int64_t data = relative_to_metainfo(ZEPIXITEM_SESSIONUSERDATA);
	if (data < 0)
		return ZELOERR_UNREACH;
	ZEPIX_USERINFO e;
	memset(&e, 0, sizeof e);
	e.binoffset = data;
	e.binbytes = m_sessionbinbytes;
	e.textoffset = data + m_sessionbinbytes;
	e.textbytes = m_sessiontextbytes;
	e.codepage = m_sessioncodepage;
	itembytes b(get_itemsize(ZEPIXITEM_SESSIONUSERINFO));
	b.put(0, e);
	WRITE_ITEM(ZEPIXITEM_SESSIONUSERINFO, b, STATUS_COMPLETE);
}

int ZELOREC_v100::write_sessionuserdata()
{
	itembytes b(get_itemsize(ZEPIXITEM_SESSIONUSERDATA));
	if (b.size() == 0) {
		// Nothing is written for empty session data.
		set_itemstatus(ZEPIXITEM_SESSIONUSERDATA, STATUS_COMPLETE);
		return 1;
	}
	b.put(0, m_sessionuser.data(), m_sessionbinbytes);
	// In memory the text starts after the full binary capacity; in the file it follows the binary
	// bytes in use, which is where write_sessionuserinfo points its text offset.
	b.put(m_sessionbinbytes, m_sessionuser.data() + m_sessionbincapacity, m_sessiontextbytes);
	WRITE_ITEM(ZEPIXITEM_SESSIONUSERDATA, b, STATUS_COMPLETE);
}
