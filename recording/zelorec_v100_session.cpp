/*
 * Recording session: the item table of a session, item sizes and offsets,
 * the start of a session (layouts, header, items before the frames, the
 * writer) and its end (the items after the frames, the header again).
 */
#include "zelorec_v100.h"

#include <string.h>

#include <algorithm>

#include "imageprocess.h"
#include "viewbase.h"
#include "zepixrec_v100.h"

namespace {

// These four items get their data only after the frames. The end of a session writes them only
// once their status carries the scheduled bit, so get_written_metadatasize and
// write_session_item_on_end use this test to decide where to stop.
bool is_useritem(uint32_t code)
{
	return code == ZEPIXITEM_SESSIONUSERINFO || code == ZEPIXITEM_FRAMEUSERINFO ||
	       code == ZEPIXITEM_SESSIONUSERDATA || code == ZEPIXITEM_FRAMEUSERDATA;
}

int pixelbytes_of(int pixeltype)
{
	return pixeltype == 2 || pixeltype == 3 || pixeltype == 5 ? 2 : 1;
}

/* The LUT flags that read back frames packed with a 12-bit table. */
struct lutrow {
	int32_t packing;
	uint32_t flags;
};
// The row with packing 0 ends the table: the loop in initialize_viewinfo_param stops there, so a
// new row goes above it. The packing value is compared with the 0x300 bits of a view's
// processtype.
const lutrow lutrows[] = {
	{ 0x100, 0xC000000F },
	{ 0x200, 0x9000000F },
	{ 0x300, 0xA000000F },
	{ 0, 0 },
};

} // namespace

/*
 * The item table.
 */

void ZELOREC_v100::build_itemtable(int replace, int highcontrast, int qvt)
{
	// The order of the rows is the order in the file. get_dataoffset adds up sizes along the
	// table, the start of a session writes everything before IMAGEDATA and its end writes what
	// follows, so moving a row moves data in the file.
	const struct {
		uint32_t code;
		int present;
	} order[] = {
		{ ZEPIXITEM_SESSIONHEADER, 1 },
		{ ZEPIXITEM_METAINFO, 1 },
		{ ZEPIXITEM_METADATAINFO, 1 },
		{ ZEPIXITEM_VERSIONINFO, 1 },
		{ ZEPIXITEM_FRAMESTAMPINFO, 1 },
		{ ZEPIXITEM_TIMESTAMPINFO, 1 },
		{ ZEPIXITEM_REPLACEINFO, replace },
		{ ZEPIXITEM_ATTRIBUTEINFO, 1 },
		{ ZEPIXITEM_PROCESSINFO, highcontrast },
		{ ZEPIXITEM_VERSIONDATA, 1 },
		{ ZEPIXITEM_PROCESSDATA, highcontrast },
		{ ZEPIXITEM_IMAGEDATA, 1 },
		{ ZEPIXITEM_FRAMEOFFSETS, qvt },
		{ ZEPIXITEM_FRAMEUSERINFO, 1 },
		{ ZEPIXITEM_FRAMEUSERDATA, 1 },
		{ ZEPIXITEM_SESSIONUSERINFO, 1 },
		{ ZEPIXITEM_SESSIONUSERDATA, 1 },
	};
	std::lock_guard<std::mutex> lock(m_storelock);
	int n = 0;
	for (const auto &row : order)
		if (row.present && n < MAXITEMS)
			m_items[n++] = { row.code, STATUS_NONE };
	// Every walk over m_items stops at this entry. The bound on n above stays below MAXITEMS for
	// real items, so the end entry can land at index MAXITEMS at the latest.
	m_items[n] = { ZEPIXITEM_END, 0 };
}

// An item missing from the table reports STATUS_NONE, just like one not yet written; has_item
// tells the two apart. This method takes m_storelock, which is not recursive, so a caller must not
// hold it already.
uint32_t ZELOREC_v100::get_itemstatus(uint32_t code)
{
	std::lock_guard<std::mutex> lock(m_storelock);
	for (int i = 0; m_items[i].code != ZEPIXITEM_END; i++)
		if (m_items[i].code == code)
			return m_items[i].status;
	return STATUS_NONE;
}

void ZELOREC_v100::set_itemstatus(uint32_t code, uint32_t status)
{
	std::lock_guard<std::mutex> lock(m_storelock);
	for (int i = 0; m_items[i].code != ZEPIXITEM_END; i++)
		if (m_items[i].code == code)
			m_items[i].status = status;
}

void ZELOREC_v100::clear_itemstatus()
{
	std::lock_guard<std::mutex> lock(m_storelock);
	for (int i = 0; m_items[i].code != ZEPIXITEM_END; i++)
		m_items[i].status = STATUS_NONE;
}

int ZELOREC_v100::has_item(uint32_t code)
{
	std::lock_guard<std::mutex> lock(m_storelock);
	for (int i = 0; m_items[i].code != ZEPIXITEM_END; i++)
		if (m_items[i].code == code)
			return 1;
	return 0;
}

// Only items still at STATUS_NONE move on, so a second call neither reopens a completed item nor
// disturbs one already scheduled.
void ZELOREC_v100::schedule_useritems()
{
	std::lock_guard<std::mutex> lock(m_storelock);
	for (int i = 0; m_items[i].code != ZEPIXITEM_END; i++)
		if (is_useritem(m_items[i].code) && m_items[i].status == STATUS_NONE)
			m_items[i].status = STATUS_SCHEDULED;
}

// Sizes follow the current state, such as the frame count, view count and user data so far, so an
// offset built from them can change while a session records. Zero means the item takes no room; -1
// means an unknown code, which get_dataoffset turns into an error.
int64_t ZELOREC_v100::get_itemsize(uint32_t code)
{
	const int64_t frames = frame_count();
	const int64_t views = m_views;
	switch (code) {
	case ZEPIXITEM_SESSIONHEADER:
		return m_sizeof.round((int64_t)sizeof(ZEPIX_SESSIONHEADER) + (int64_t)sizeof(ZEPIX_VIEWINFOv100) * views);
	case ZEPIXITEM_METAINFO: return m_sizeof.get(ZELOREC_SIZEOF::METAINFO);
	case ZEPIXITEM_METADATAINFO: return m_sizeof.get(ZELOREC_SIZEOF::METADATAINFO);
	case ZEPIXITEM_VERSIONINFO: return m_sizeof.get(ZELOREC_SIZEOF::VERSIONINFO);
	case ZEPIXITEM_FRAMESTAMPINFO: return m_sizeof.get(ZELOREC_SIZEOF::FRAMESTAMPINFO);
	case ZEPIXITEM_TIMESTAMPINFO: return m_sizeof.get(ZELOREC_SIZEOF::TIMESTAMPINFO);
	case ZEPIXITEM_REPLACEINFO: return m_sizeof.get(ZELOREC_SIZEOF::REPLACEINFO);
	case ZEPIXITEM_ATTRIBUTEINFO: return m_sizeof.get(ZELOREC_SIZEOF::ATTRIBUTEINFO);
	case ZEPIXITEM_PROCESSINFO: return m_sizeof.round((int64_t)sizeof(ZEPIX_PROCESSINFO));
	case ZEPIXITEM_VERSIONDATA: return calc_sizeof_zeloverdata();
	case ZEPIXITEM_PROCESSDATA: return m_hcsupported ? m_sizeof.round((int64_t)sizeof(ZEPIX_PROCESSDATA)) : 0;
	case ZEPIXITEM_IMAGEDATA: return get_written_imagedatasize();
	// Each view's array of 8-byte entries is rounded on its own, not the total. With 100 frames
	// that is the rounded size of 800 bytes, once per view, and the end of the session steps from
	// view to view by the same amount.
	case ZEPIXITEM_FRAMEOFFSETS: return views * m_sizeof.round(frames * 8);
	case ZEPIXITEM_FRAMEUSERINFO: return (int64_t)sizeof(ZEPIX_USERINFO) * frames * views;
	case ZEPIXITEM_FRAMEUSERDATA: {
		int64_t bytes = 0;
		// Frame user data counts the bytes really stored, not the capacities. The second bound
		// keeps the index inside the count arrays, which are sized to the frames per session.
		for (const ZELOREC_VIEWMETAINFOv100 &store : m_stores)
			for (int64_t i = 0; i < frames && i < (int64_t)store.bincount.size(); i++)
				bytes += (int64_t)store.bincount[(size_t)i] + store.textcount[(size_t)i];
		return m_sizeof.round(bytes);
	}
	case ZEPIXITEM_SESSIONUSERINFO: return m_sizeof.get(ZELOREC_SIZEOF::USERINFO);
	case ZEPIXITEM_SESSIONUSERDATA: return m_sizeof.round((int64_t)m_sessionbinbytes + m_sessiontextbytes);
	case ZEPIXITEM_FRAMESTAMPDATA:
	case ZEPIXITEM_TIMESTAMPDATA:
	case ZEPIXITEM_REPLACEDATA:
		return 0;
	default:
		return -1;
	}
}

int ZELOREC_v100::get_dataoffset(uint32_t code, int64_t &offset)
{
	// The offset counts from the session's start, not from the file's: the first item has 0 and
	// the second has the size of the header. On failure the caller's offset keeps its old value,
	// which initialize_viewinfo_param relies on by presetting it.
	int64_t sum = 0;
	for (int i = 0; i <= MAXITEMS; i++) {
		const uint32_t c = m_items[i].code;
		// The code is compared before the end entry breaks the loop, so asking for ZEPIXITEM_END
		// yields the total size of all items, provided each can be passed.
		if (c == code) {
			offset = sum;
			return 1;
		}
		if (c == ZEPIXITEM_END)
			break;
		// Past the frames only once they are all written; past user data
		// only once it is due to be written.
		if (c == ZEPIXITEM_IMAGEDATA && get_itemstatus(c) != STATUS_COMPLETE)
			return ZELOERR_UNREACH;
		if ((c == ZEPIXITEM_SESSIONUSERDATA || c == ZEPIXITEM_FRAMEUSERDATA) &&
		    !(get_itemstatus(c) & STATUS_SCHEDULEDBIT))
			return ZELOERR_UNREACH;
		const int64_t size = get_itemsize(c);
		if (size < 0)
			return ZELOERR_UNREACH;
		sum += size;
	}
	return ZELOERR_UNREACH;
}

int64_t ZELOREC_v100::get_written_imagedatasize()
{
	// What the writer reported written: the items behind the frames never
	// overlap a frame, whatever the layouts say.
	std::lock_guard<std::mutex> lock(m_storelock);
	return m_imagebytes;
}

int64_t ZELOREC_v100::get_written_metadatasize()
{
	int64_t sum = 0;
	for (int i = 0; m_items[i].code != ZEPIXITEM_END; i++) {
		const uint32_t c = m_items[i].code;
		if (c == ZEPIXITEM_SESSIONHEADER || c == ZEPIXITEM_IMAGEDATA)
			continue;
		// Stops at the same place as the loop in write_session_item_on_end: nothing behind the
		// first unscheduled user item has been written, so it must not count towards the session's
		// bytes.
		if (is_useritem(c) && !(get_itemstatus(c) & STATUS_SCHEDULEDBIT))
			break;
		const int64_t size = get_itemsize(c);
		if (size > 0)
			sum += size;
	}
	return sum;
}

int64_t ZELOREC_v100::get_maxsessionsize()
{
	// This is the room to reserve, not the room in use. Items that grow with frames or user data
	// are sized from the frames per session and the buffer capacities, because get_itemsize would
	// work from a frame count that has just been set to zero when the session starts.
	const int64_t fps = m_framespersession.load();
	const int64_t views = m_views;
	int64_t sum = 0;
	for (int i = 0; m_items[i].code != ZEPIXITEM_END; i++) {
		const uint32_t c = m_items[i].code;
		switch (c) {
		case ZEPIXITEM_IMAGEDATA:
			// Frames with their footers: the whole run is reserved.
			for (const ZELOREC_VIEWINFOv100 &l : m_layouts)
				sum += fps * ((int64_t)l.framebytes + l.footerbytes);
			sum += (fps / (m_framesperbundle > 0 ? m_framesperbundle : 1) + 1) * m_recordparam.footerbytes;
			break;
		case ZEPIXITEM_FRAMEOFFSETS: sum += views * m_sizeof.round(fps * 8); break;
		case ZEPIXITEM_FRAMEUSERINFO: sum += fps * (int64_t)sizeof(ZEPIX_USERINFO) * views; break;
		case ZEPIXITEM_FRAMEUSERDATA:
			sum += m_sizeof.round(fps * ((int64_t)m_framebincapacity + m_frametextcapacity) * views);
			break;
		case ZEPIXITEM_SESSIONUSERDATA:
			sum += m_sizeof.round((int64_t)m_sessionbincapacity + m_sessiontextcapacity);
			break;
		case ZEPIXITEM_PROCESSDATA: sum += m_sizeof.round((int64_t)sizeof(ZEPIX_PROCESSDATA)); break;
		default: {
			const int64_t size = get_itemsize(c);
			if (size > 0)
				sum += size;
			break;
		}
		}
	}
	return sum;
}

int64_t ZELOREC_v100::get_fileendsize()
{
	// The end block, then the file's user data at its capacities.
	return m_sizeof.get(ZELOREC_SIZEOF::ENDBLOCK) +
	       m_sizeof.round((int64_t)(m_filebincapacity > 0 ? m_filebincapacity : 0) +
			      (m_filetextcapacity > 0 ? m_filetextcapacity : 0));
}

/*
 * Writes.
 */

int ZELOREC_v100::on_writedata(const void *data, int64_t bytes, int counted)
{
	if (m_writer == nullptr)
		return ZELOERR_FAILEDOPENRECFILE;
	const int r = m_writer->writedata(data, bytes);
	// The append position moves only after a successful write, so a failed one leaves the next
	// item at the same place.
	if (r >= 0 && counted) {
		std::lock_guard<std::mutex> lock(m_storelock);
		m_append += bytes;
	}
	return r;
}

int ZELOREC_v100::write_uncounted(int64_t offset, const void *data, int64_t bytes)
{
	if (m_writer == nullptr)
		return ZELOERR_FAILEDOPENRECFILE;
	const int r = m_writer->setfileposition(offset, 0);
	if (r < 0)
		return r;
	return on_writedata(data, bytes, 0);
}

int ZELOREC_v100::write_item(int64_t offset, const void *data, int64_t bytes)
{
	if (m_writer == nullptr)
		return ZELOERR_FAILEDOPENRECFILE;
	const int r = m_writer->setfileposition(offset, 0);
	if (r < 0)
		return r;
	int64_t append;
	{
		std::lock_guard<std::mutex> lock(m_storelock);
		// The position is copied and the lock released before the write, because on_writedata
		// takes the same mutex to advance it.
		append = m_append;
	}
	// A write exactly at the append position extends the file's data; any other is a rewrite in
	// place. With a session starting at 4096, the first header write at 4096 moves the append
	// position on, while the header written again at the end, when that position is far behind it,
	// does not.
	return on_writedata(data, bytes, offset == append);
}

/*
 * Starting a session.
 */

int ZELOREC_v100::start_session(const ZELOREC_FRAMEINFOv100 *info, int count, int topdummy, int)
{
	// Between releasing the operation lock and taking both locks another thread may start a
	// session, so the check is made again under the hold, and the loop goes round until no session
	// is recording.
	for (;;) {
		{
			// A session that records closes first, under the operation
			// lock alone: the close waits for the writer's thread to
			// write out its queue, and that thread reads the frames
			// through device locks that come before the view's property
			// lock.
			std::lock_guard<std::mutex> lock(m_oplock);
			const int r = session_recording() ? close_session_unannounced() : 1;
			if (r < 0)
				return r;
		}
		// The session's layout and items read the view's properties: the
		// property lock before the operation lock, as a capture start
		// takes them when it refreshes the session.
		operationhold hold(*this);
		// A session another thread started meanwhile closes as above.
		if (!session_recording())
			return begin_session(info, count, topdummy);
	}
}

bool ZELOREC_v100::session_recording()
{
	// m_hasheader stays set after a session has ended, so the writer must also be asked whether it
	// is still running.
	return m_writer != nullptr && m_hasheader && m_writer->is_recording();
}

int ZELOREC_v100::close_session_unannounced()
{
	m_suppressended = 1;
	const int r = close_session();
	m_suppressended = 0;
	return r;
}

int ZELOREC_v100::begin_session(const ZELOREC_FRAMEINFOv100 *info, int count, int topdummy)
{
	if (m_writer == nullptr)
		return ZELOERR_FAILEDOPENRECFILE;
	if (m_hasheader) {
		// The running session closes without telling the controller that
		// its recording ended: a new one starts at once.
		const int r = close_session_unannounced();
		// A session that has already ended comes through here too, since its header flag is still
		// set. Its header status is then complete, and the close returns 1 without writing.
		if (r < 0)
			return r;
	}
	viewbase *v = view();
	if (v == nullptr)
		return ZELOERR_UNREACH;
	// A count outside 1 to 4 is a bad parameter, while one within that range but above
	// ZEPIX_MAXVIEWS_RECORDED is reported as not supported.
	if (info == nullptr || count < 1 || count > 4)
		return ZELOERR_INVALIDPARAM;
	// The time stamp, replace data and version records hold two views.
	if (count > ZEPIX_MAXVIEWS_RECORDED)
		return ZELOERR_NOTSUPPORT;
	if (m_framespersession.load() < 1)
		return ZELOERR_INVALIDVALUE;
	for (int i = 0; i < count; i++) {
		const ZELOREC_FRAMEINFOv100 &f = info[i];
		// The sum is formed in 64 bits, since it could wrap in 32: a frame of 0x7FFFFFFF bytes
		// with a 1-byte footer gives 0x80000000 and is refused. Negative values must not get
		// through, as buffers and file offsets are computed from these fields.
		if (f.width < 0 || f.height < 0 || f.rowbytes < 0 || f.framebytes < 0 || f.footerbytes < 0 ||
		    (int64_t)f.framebytes + f.footerbytes > 0x7FFFFFFF)
			return ZELOERR_INVALIDVALUE;
	}

	m_topdummy = topdummy > 0 ? topdummy : 0;
	m_onecameramultiview = v->is_onecamera_multiview_mode() ? 1 : 0;
	m_imageprocess->set_dataalignment(v->is_cameraoutput_qvtformat() ? 16 : 0);
	// Frames count as unbundled unless the mode property can be read and differs from 1. A bundle
	// number that cannot be read or is below 1 leaves the bundle at one frame.
	m_framesperbundle = 1;
	m_bundleemulation = 0;
	double value = 0;
	if (read_property(ZELO_IDPROP_FRAMEBUNDLEMODE, value) >= 0 && value != 1) {
		double number = 1;
		if (read_property(ZELO_IDPROP_FRAMEBUNDLENUMBER, number) >= 0 && number >= 1)
			m_framesperbundle = (int32_t)number;
		m_bundleemulation = v->is_framebundle_emulation() ? 1 : 0;
	}

	m_layouts.assign((size_t)count, ZELOREC_VIEWINFOv100());
	int qvt = 0;
	for (int i = 0; i < count; i++) {
		ZELOREC_VIEWINFOv100 &l = m_layouts[(size_t)i];
		const ZELOREC_FRAMEINFOv100 &f = info[i];
		l.size = (int32_t)sizeof l;
		// Both values are preset to 1 in case the view does not fill them in. The calls take no
		// view index, so they do not ask for a value per view.
		int type = 1, order = 1;
		v->get_imageprocess_type(type, 1);
		v->get_buffer_frameorder(order);
		l.processtype = type;
		l.framesperbundle = m_framesperbundle;
		l.frameorder = order;
		l.infosize = f.size;
		l.pixeltype = f.pixeltype;
		l.left = f.left;
		l.top = f.top;
		l.width = f.width;
		l.height = f.height;
		l.rowbytes = f.rowbytes;
		l.framebytes = f.framebytes;
		l.footerbytes = f.footerbytes;
		if (type & 0x4)
			qvt = 1;
	}

	// Cleared first, so that a session without high contrast does not keep the kernel or
	// parameters of the one before.
	m_hcsupported = m_hcenabled = 0;
	m_hckernelsize = m_hckernelflags = m_hcparam1 = m_hcparam2 = 0;
	memset(m_hckernel, 0, sizeof m_hckernel);
	if (v->getvalue_capability_support_bufproctype() & 0x10) {
		m_hcsupported = 1;
		if (v->getvalue_capability_enable_bufproctype() & 0x10) {
			m_hcenabled = 1;
			int n = 0, a = 0, b = 0;
			double *kernel = nullptr;
			v->get_highcontrast_param(n, kernel, a, b);
			// Only kernel sizes 1 to 5 are taken, which limits the copy below to 25 doubles. A
			// size of 7 becomes 0: nothing is copied and the kernel flag stays 0.
			m_hckernelsize = n > 0 && n <= 5 ? n : 0;
			if (kernel != nullptr && m_hckernelsize > 0) {
				memcpy(m_hckernel, kernel, sizeof(double) * (size_t)(m_hckernelsize * m_hckernelsize));
				m_hckernelflags = 1;
			}
			m_hcparam1 = a;
			m_hcparam2 = b;
		}
	}

	for (int p = 0; p < FOOTERPARTS; p++) {
		int offset = -1;
		if (v->get_zeloframefooter_offset(p, offset) > 0 && offset >= 0)
			m_footerparts[p] = { 1, offset };
		else
			m_footerparts[p] = { 0, -1 };
	}

	m_recprops.clear();
	m_extractions.clear();
	const int props = v->get_numberof_recprop_for_session();
	if (props > 0) {
		std::vector<int32_t> ids((size_t)props, 0);
		if (v->get_recproplist_for_session(ids.data(), props) == 1)
			m_recprops = ids;
	}
	if (v->is_extraction_data()) {
		for (int i = 0; i < count; i++) {
			int kind = 0, bytes = 0;
			void *data = nullptr;
			v->get_extractinformation(i, kind, data, bytes);
			extraction e;
			e.kind = kind;
			if (data != nullptr && bytes > 0)
				e.data.assign(static_cast<const uint8_t *>(data), static_cast<const uint8_t *>(data) + bytes);
			// The view made the list for this caller.
			delete[] static_cast<int16_t *>(data);
			// Views without data add no entry, so an index into m_extractions is not necessarily a
			// view number.
			if (!e.data.empty())
				m_extractions.push_back(e);
		}
	}

	m_version = v->is_necessary_bidirection_imageprocess() ? ZEPIX_VERSION_BIDIRECTION : ZEPIX_VERSION_PLAIN;
	// Rebuilding the table also sets every status back to STATUS_NONE. It has to follow the high
	// contrast and layout queries, which decide the optional items, and come before any offset is
	// asked for.
	build_itemtable(v->is_prepared_replace_marker() ? 1 : 0, m_hcsupported, qvt);
	{
		// The new session's views before any size is asked of them.
		std::lock_guard<std::mutex> store(m_storelock);
		m_framecount = 0;
		m_imagebytes = 0;
		m_lastblockbytes = 0;
	}
	if (m_views != count) {
		// Dropping the header flag makes write_sessionheader_on_start build the view records and
		// stores anew for the new number of views.
		m_hasheader = 0;
		m_viewinfo.clear();
		m_stores.clear();
	}
	m_views = count;

	// This fixes the session's start and each view's frame offset, which start_recording passes to
	// the writer, so it must succeed first. If it fails, no recording runs, and the next start
	// closes this session as an empty one.
	const int r = write_session_item_on_start(info, count);
	if (r < 0)
		return r;
	m_metablock.release();
	m_metablock.alloc(count, m_framesperbundle);
	return start_recording();
}

void ZELOREC_v100::set_zelometa_to_viewmetainfo()
{
	viewbase *v = view();
	int timing = 1, producer = 1, unit = 0, offset = 0, step = 0;
	if (v != nullptr) {
		v->get_timestamp_timing(timing);
		double p = 0;
		if (read_property(ZELO_IDPROP_TIMESTAMPPRODUCER, p) >= 0)
			producer = (int)p;
		if (v->is_prepared_replace_marker()) {
			unit = 8;
			// The offset is kept without the top dummy, and start_recording adds the dummy back
			// for the writer. A first write offset of 64 with a dummy of 16 is stored as 48.
			// Without a replace marker, unit, offset and step are all 0.
			offset = v->get_firstwrite_bufferoffset() - m_topdummy;
			step = m_framesperbundle;
		}
	}
	for (ZELOREC_VIEWMETAINFOv100 &s : m_stores) {
		s.timing = timing;
		s.producer = producer;
		s.replaceunit = unit;
		s.replaceoffset = offset;
		s.replacestep = step;
	}
}

void ZELOREC_v100::refresh_viewmetainfo()
{
	const size_t fps = (size_t)m_framespersession.load();
	// Every frame of the session has its full user data room in each view: 100 frames with 64
	// binary and 32 text bytes take 9600 bytes. The assigns below also zero what the previous
	// session left.
	const size_t userbytes = fps * ((size_t)m_framebincapacity + (size_t)m_frametextcapacity);
	for (size_t d = 0; d < m_stores.size(); d++) {
		ZELOREC_VIEWMETAINFOv100 &s = m_stores[d];
		const ZEPIX_VIEWINFOv100 &vi = m_viewinfo[d];
		s.userdata.assign(userbytes, 0);
		s.bincount.assign(fps, 0);
		s.textcount.assign(fps, 0);
		s.codepage.assign(fps, 0);
		s.framestamp.assign(fps, 0);
		s.timestamp.assign(fps, ZELO_TIMESTAMP());
		if ((vi.processtype & 0x7) == 4)
			s.frameoffset.assign(fps, 0);
		else
			s.frameoffset.clear();

		// One frame slot for reading back.
		const int64_t fpb = vi.framesperbundle > 0 ? vi.framesperbundle : 1;
		// The size depends on how views lie in the file. A view of 1000 bytes plus a 24-byte
		// footer in bundles of 4 needs 4096 bytes; frame order 3 doubles that, and any other order
		// but 1 multiplies it by the number of views. For order 1 with several views, one stride
		// already spans them all.
		int64_t readbytes;
		if (is_qvt_imageformat()) {
			readbytes = 0;
			for (const ZEPIX_VIEWINFOv100 &w : m_viewinfo)
				readbytes += (w.framesperbundle > 0 ? w.framesperbundle : 1) *
					     ((int64_t)w.framebytes + w.footerbytes);
		} else if (m_views > 1 && m_layouts[d].frameorder == 1) {
			readbytes = m_viewinfo[0].stride;
		} else {
			readbytes = ((int64_t)vi.framebytes + vi.footerbytes) * fpb;
			if (m_layouts[d].frameorder == 3)
				readbytes *= 2;
			else if (m_layouts[d].frameorder != 1)
				readbytes *= m_views;
		}
		s.readbuffer.assign((size_t)(readbytes > 0 ? readbytes : 0), 0);
		const int64_t targetbytes = (int64_t)vi.height * vi.width * pixelbytes_of((int)vi.pixeltype);
		s.target.assign((size_t)targetbytes, 0);
	}
	// One scratch buffer serves all views, so it takes the size of the largest target.
	size_t scratch = 0;
	for (const ZELOREC_VIEWMETAINFOv100 &s : m_stores)
		if (s.target.size() > scratch)
			scratch = s.target.size();
	m_scratch.assign(scratch, 0);
}

void ZELOREC_v100::initialize_viewinfo_param(const ZELOREC_FRAMEINFOv100 *)
{
	// With emulated bundles the file holds single frames, so a bundle counts as one here although
	// m_framesperbundle keeps the real number.
	const int64_t f = m_bundleemulation ? 1 : m_framesperbundle;
	int64_t stride = 0;
	for (const ZELOREC_VIEWINFOv100 &l : m_layouts)
		stride += f * ((int64_t)l.framebytes + l.footerbytes);
	// The frames begin where the items in front of them end, so the sizes of those items must be
	// settled by now. The result is relative to the session; start_recording adds the session's
	// start.
	int64_t running = 0;
	get_dataoffset(ZEPIXITEM_IMAGEDATA, running);
	uint32_t packing = 0;
	for (size_t v = 0; v < m_layouts.size(); v++) {
		const ZELOREC_VIEWINFOv100 &l = m_layouts[v];
		ZEPIX_VIEWINFOv100 &vi = m_viewinfo[v];
		memset(&vi, 0, sizeof vi);
		vi.view = (uint16_t)(v + 1);
		vi.one = 1;
		vi.framecount = m_framespersession.load();
		vi.pixeltype = (uint32_t)l.pixeltype;
		vi.processtype = (uint32_t)l.processtype;
		vi.width = (uint32_t)l.width;
		vi.height = (uint32_t)l.height;
		vi.rowbytes = (uint32_t)l.rowbytes;
		vi.framebytes = l.framebytes;
		vi.left = (uint32_t)l.left;
		vi.top = (uint32_t)l.top;
		vi.frameoffset = (uint64_t)running;
		vi.framesperbundle = m_bundleemulation ? 1 : m_framesperbundle;
		vi.stride = (int32_t)stride;
		// Layout 1 marks views sharing one buffer, 2 marks frame order 1 with a process type whose
		// low three bits are 4, and 0 is everything else.
		vi.layout = l.frameorder == 3 ? 1 : (l.frameorder == 1 && (l.processtype & 0x7) == 4) ? 2 : 0;
		vi.footerbytes = l.footerbytes;
		if (l.frameorder == 2) {
			running += (int64_t)l.framebytes * l.framesperbundle;
			vi.stride = (int32_t)(l.framesperbundle * stride);
		} else if (l.frameorder == 3) {
			// The views share one buffer: no offset between them.
		} else if (m_onecameramultiview) {
			// With process type 4 in the low bits, the views of a single camera all keep the same
			// frame offset; otherwise each view follows the frame before it.
			if ((l.processtype & 0x7) != 4)
				running += l.framebytes;
		} else {
			running += l.framebytes;
		}
		if (l.processtype & 0x300)
			packing = (uint32_t)l.processtype & 0x300;
	}
	// At most one row matches, and a session without packing bits matches none and leaves the LUT
	// parameters alone. If views differ, the last one with packing bits decides. 4095 is the
	// highest 12-bit value.
	for (const lutrow *row = lutrows; row->packing != 0; row++) {
		if ((uint32_t)row->packing == packing) {
			COPYLUTPARAM p = { (int32_t)row->flags, 0, 4095, 0, 4095 };
			m_imageprocess->set_lutparam(p);
		}
	}
}

int ZELOREC_v100::write_sessionheader_on_start(const ZELOREC_FRAMEINFOv100 *info, int views)
{
	{
		std::lock_guard<std::mutex> lock(m_storelock);
		// The session is anchored at the append position. Offsets inside the session are relative
		// to this, and an empty session returns the append position here.
		m_sessionstart = m_append;
		m_framecount = 0;
		m_missingcount = 0;
		m_imagebytes = 0;
		m_lastblockbytes = 0;
	}
	if (!m_hasheader || (int)m_viewinfo.size() != views) {
		m_viewinfo.assign((size_t)views, ZEPIX_VIEWINFOv100());
		m_stores.clear();
		m_stores.resize((size_t)views);
		m_hasheader = 1;
	}
	memset(&m_header, 0, sizeof m_header);
	m_header.views = views;
	m_header.version = m_version;
	if (info != nullptr)
		initialize_viewinfo_param(info);
	for (ZEPIX_VIEWINFOv100 &vi : m_viewinfo) {
		// The header carries the capacity until the session ends, when write_session_item_on_end
		// puts in the frames really recorded.
		vi.framecount = m_framespersession.load();
		vi.offsetarray = 0;
		if (m_bundleemulation)
			vi.framesperbundle = 1;
	}
	// The buffers are sized from the view records, so those must be filled in before this call.
	refresh_viewmetainfo();
	set_zelometa_to_viewmetainfo();

	// The whole session's room first, with the room of the file's end
	// behind it, so that a full disk shows now and neither the session's
	// end nor the file's can fail for want of space. A session that gets
	// no room keeps its start at the append position: ending it empty then
	// leaves every earlier session where it is.
	int r = m_writer->setfileposition(m_sessionstart + get_maxsessionsize() + get_fileendsize(), 0);
	if (r >= 0)
		r = m_writer->set_endoffile();
	if (r < 0)
		return r;
	const int64_t headerbytes = get_itemsize(ZEPIXITEM_SESSIONHEADER);
	// The buffer has the rounded size and starts as zeros, so the space behind the view records is
	// written as zeros.
	std::vector<uint8_t> bytes((size_t)headerbytes, 0);
	memcpy(bytes.data(), &m_header, sizeof m_header);
	for (size_t v = 0; v < m_viewinfo.size(); v++)
		memcpy(bytes.data() + sizeof m_header + v * sizeof(ZEPIX_VIEWINFOv100), &m_viewinfo[v],
		       sizeof(ZEPIX_VIEWINFOv100));
	r = write_item(m_sessionstart, bytes.data(), headerbytes);
	if (r < 0)
		return r;
	// Any status but complete keeps the end of the session from being skipped, so the header is
	// written again once sizes and offsets are known.
	set_itemstatus(ZEPIXITEM_SESSIONHEADER, STATUS_POINTSUNKNOWN);
	return 1;
}

int ZELOREC_v100::write_session_item_on_start(const ZELOREC_FRAMEINFOv100 *info, int views)
{
	// The header comes first in the table and sets the session's start and view records for the
	// items after it. The walk succeeds only on reaching IMAGEDATA; a table without it ends in an
	// error.
	for (int i = 0; m_items[i].code != ZEPIXITEM_END; i++) {
		const uint32_t c = m_items[i].code;
		int r;
		switch (c) {
		case ZEPIXITEM_IMAGEDATA:
			return 1;
		case ZEPIXITEM_SESSIONHEADER:
			r = write_sessionheader_on_start(info, views);
			break;
		case ZEPIXITEM_METAINFO:
		case ZEPIXITEM_METADATAINFO:
		case ZEPIXITEM_VERSIONINFO:
		case ZEPIXITEM_FRAMESTAMPINFO:
		case ZEPIXITEM_TIMESTAMPINFO:
		case ZEPIXITEM_REPLACEINFO:
		case ZEPIXITEM_PROCESSINFO:
		case ZEPIXITEM_ATTRIBUTEINFO:
		case ZEPIXITEM_VERSIONDATA:
		case ZEPIXITEM_PROCESSDATA:
		case ZEPIXITEM_FRAMEOFFSETS:
			r = write_item_by_code(c);
			break;
		case ZEPIXITEM_SESSIONUSERINFO:
		case ZEPIXITEM_FRAMEUSERINFO:
		case ZEPIXITEM_SESSIONUSERDATA:
		case ZEPIXITEM_FRAMEUSERDATA:
		case ZEPIXITEM_FRAMESTAMPDATA:
		case ZEPIXITEM_TIMESTAMPDATA:
		case ZEPIXITEM_REPLACEDATA:
			r = 1;
			break;
		default:
			return ZELOERR_UNREACH;
		}
		if (r < 0)
			return r;
	}
	return ZELOERR_UNREACH;
}

int ZELOREC_v100::start_recording()
{
	// Where each view's frames go in the file, for this session.
	m_viewparams.assign(m_viewinfo.size(), IMGRECVIEWPARAMv100());
	for (size_t v = 0; v < m_viewinfo.size(); v++) {
		IMGRECVIEWPARAMv100 &p = m_viewparams[v];
		const ZELOREC_VIEWMETAINFOv100 &s = m_stores[v];
		p.size = (int32_t)sizeof p;
		p.fileoffset = m_sessionstart + (int64_t)m_viewinfo[v].frameoffset;
		p.rowbytes = (int32_t)m_viewinfo[v].rowbytes;
		// The distance from the first view's frame, plus the replace offset with the top dummy
		// added back. For a second view 1000 bytes further on, with a stored offset of 48 and a
		// dummy of 16, this gives 1064.
		p.checkoffset = (int32_t)((int64_t)m_viewinfo[v].frameoffset - (int64_t)m_viewinfo[0].frameoffset +
					  s.replaceoffset + m_topdummy);
		p.replaceunit = s.replaceunit;
		p.topdummy = m_topdummy;
	}
	viewbase *v = view();
	m_recordparam.size = (int32_t)sizeof m_recordparam;
	m_recordparam.framecapacity = m_framespersession.load();
	m_recordparam.views = m_views;
	m_recordparam.framesperwrite = m_framesperbundle;
	m_recordparam.footerbytes = v != nullptr ? v->get_appendwrite_footersize() : 0;
	// The record parameters point into m_viewparams, so the vector is filled completely before its
	// address is taken.
	m_recordparam.viewparams = m_viewparams.data();
	set_itemstatus(ZEPIXITEM_IMAGEDATA, STATUS_RECORDING);
	const int r = m_writer->start_record(m_recordparam, OVERRUN_REPLACEMARKER, m_metablock.get_length());
	if (r < 0)
		set_itemstatus(ZEPIXITEM_IMAGEDATA, STATUS_NONE);
	return r;
}

int ZELOREC_v100::stop_recording()
{
	return m_writer != nullptr ? m_writer->stop_record() : 1;
}

/*
 * Ending a session.
 */

int ZELOREC_v100::end_session()
{
	if (m_writer == nullptr)
		return 1;
	// Unlike close_session, this does not schedule the user items. Those not yet scheduled stay
	// unwritten and the header stays incomplete, so a later close can still add them and finish
	// the session.
	stop_recording();
	m_paused = 0;
	return write_session_item_on_end();
}

int ZELOREC_v100::close_session()
{
	if (m_writer == nullptr)
		return ZELOERR_FAILEDOPENRECFILE;
	if (!m_hasheader)
		return 1;
	if (m_writer->is_recording())
		stop_recording();
	// This must come before the write, which stops at the first user item that is not scheduled.
	schedule_useritems();
	return write_session_item_on_end();
}

int ZELOREC_v100::write_session_item_on_end()
{
	if (!m_hasheader)
		return ZELOERR_FAILEDWRITEDATA;
	// A session whose end is in the file is not written again: its user
	// data buffers start over once they are written.
	const uint32_t headerstatus = get_itemstatus(ZEPIXITEM_SESSIONHEADER);
	if (headerstatus == STATUS_COMPLETE)
		return 1;
	const int frames = frame_count();
	if (frames == 0) {
		// Nothing of an empty session stays: the next one (or the end
		// block) goes over its header.
		std::lock_guard<std::mutex> lock(m_storelock);
		// The statuses are reset by hand because clear_itemstatus would take the lock already held
		// here.
		m_append = m_sessionstart;
		for (int i = 0; m_items[i].code != ZEPIXITEM_END; i++)
			m_items[i].status = STATUS_NONE;
		return 1;
	}
	for (int i = 0; m_items[i].code != ZEPIXITEM_END; i++) {
		const uint32_t c = m_items[i].code;
		if (is_useritem(c) && !(get_itemstatus(c) & STATUS_SCHEDULEDBIT))
			break;
		// Of the items in front of the frames only METAINFO is written again; the rest stay as the
		// start wrote them.
		if (c == ZEPIXITEM_METAINFO || is_useritem(c) || c == ZEPIXITEM_FRAMEOFFSETS) {
			const int r = write_item_by_code(c);
			if (r < 0)
				return r;
		}
	}
	bool complete = true;
	for (int i = 0; m_items[i].code != ZEPIXITEM_END; i++)
		if (m_items[i].code != ZEPIXITEM_SESSIONHEADER && get_itemstatus(m_items[i].code) != STATUS_COMPLETE)
			complete = false;
	// The file header counts the session once, also when the header below
	// fails and the end is taken again.
	if (complete && headerstatus != STATUS_SCHEDULED) {
		set_itemstatus(ZEPIXITEM_SESSIONHEADER, STATUS_SCHEDULED);
		if (m_fileheader != nullptr) {
			m_fileheader->sessions++;
			m_fileheader->totalframes += frames;
			if (m_version > m_fileheader->version)
				m_fileheader->version = m_version;
		}
	}

	const int64_t headerbytes = get_itemsize(ZEPIXITEM_SESSIONHEADER);
	const int64_t metabytes = get_written_metadatasize();
	m_header.sessionbytes = (uint64_t)(headerbytes + get_written_imagedatasize() + metabytes);
	int64_t offset = 0;
	if (metabytes > 0 && get_dataoffset(ZEPIXITEM_METAINFO, offset) > 0)
		m_header.metaoffset = (uint64_t)offset;
	int64_t arrays = 0, imagedata = 0;
	// The arrays lie behind the frames, so their offset can be had only once the image data is
	// complete. Otherwise every view gets 0 for its array.
	const bool witharrays = has_item(ZEPIXITEM_FRAMEOFFSETS) &&
				get_dataoffset(ZEPIXITEM_FRAMEOFFSETS, arrays) > 0 &&
				get_dataoffset(ZEPIXITEM_IMAGEDATA, imagedata) > 0;
	for (size_t v = 0; v < m_viewinfo.size(); v++) {
		m_viewinfo[v].framecount = v == 0 ? frames : 0;
		// The array offset counts from the first frame, not from the session. With image data at
		// 8192 and the arrays at 1008192, the first view gets 1000000, and the second adds one
		// rounded array.
		m_viewinfo[v].offsetarray =
			witharrays ? (uint64_t)(arrays - imagedata + (int64_t)v * m_sizeof.round((int64_t)frames * 8)) : 0;
	}
	std::vector<uint8_t> bytes((size_t)headerbytes, 0);
	memcpy(bytes.data(), &m_header, sizeof m_header);
	for (size_t v = 0; v < m_viewinfo.size(); v++)
		memcpy(bytes.data() + sizeof m_header + v * sizeof(ZEPIX_VIEWINFOv100), &m_viewinfo[v],
		       sizeof(ZEPIX_VIEWINFOv100));
	const int r = write_item(m_sessionstart, bytes.data(), headerbytes);
	if (r < 0)
		return r;
	// Completion is recorded only after the header is in the file. If that write fails, the status
	// stays scheduled and the end can be taken again.
	if (get_itemstatus(ZEPIXITEM_SESSIONHEADER) == STATUS_SCHEDULED)
		set_itemstatus(ZEPIXITEM_SESSIONHEADER, STATUS_COMPLETE);
	if (get_itemstatus(ZEPIXITEM_SESSIONHEADER) == STATUS_COMPLETE) {
		// The user data is in the file: the buffers start over, the
		// counts stay for reading.
		std::fill(m_sessionuser.begin(), m_sessionuser.end(), 0);
		for (ZELOREC_VIEWMETAINFOv100 &s : m_stores)
			std::fill(s.userdata.begin(), s.userdata.end(), 0);
	}
	return 1;
}
