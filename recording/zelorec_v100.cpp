/*
 * Recording session: set-up, binding to a device, frames handed to the
 * writer, the writer's notifications, status, pause, resume and close.
 */
#include "zelorec_v100.h"

#include <string.h>

#include "callback_fromrecctrl.h"
#include "imageprocess.h"
#include "viewbase.h"
#include "zeloview.h"
#include "zepixrec_v100.h"

static_assert(sizeof(ZELOREC_FRAME) == 64, "frame record");
static_assert(sizeof(ZELOREC_STATUS) == 32, "status record");
static_assert(sizeof(ZELO_USERDATA) == 48, "user data record");

ZELOREC_v100::ZELOREC_v100()
	: m_writer(nullptr), m_adapter(this), m_imageprocess(new imageprocess()), m_device(nullptr),
	  m_controller(nullptr), m_largealignment(0), m_sizeofset(0), m_append(0), m_fileheader(nullptr),
	  m_filebincapacity(0), m_filetextcapacity(0), m_filebinbytes(0), m_filetextbytes(0), m_filecodepage(0),
	  m_sessionstart(0), m_hasheader(0), m_header(), m_views(0), m_version(ZEPIX_VERSION_PLAIN),
	  m_framespersession(0), m_sessionbincapacity(0), m_sessiontextcapacity(0), m_sessionbinbytes(0),
	  m_sessiontextbytes(0), m_sessioncodepage(0), m_framebincapacity(0), m_frametextcapacity(0), m_framecount(0),
	  m_missingcount(0), m_failedwrites(0), m_lastblockbytes(0), m_imagebytes(0), m_recordparam(), m_hcsupported(0),
	  m_hcenabled(0), m_hckernelsize(0), m_hckernelflags(0), m_hcparam1(0), m_hcparam2(0), m_topdummy(0),
	  m_framesperbundle(1), m_bundleemulation(0), m_onecameramultiview(0), m_bidirectional(0), m_paused(0),
	  m_suppressended(0)
{
	memset(m_items, 0, sizeof m_items);
	memset(m_hckernel, 0, sizeof m_hckernel);
	for (marker &m : m_markers)
		m = { -1, 0, false };
	for (footerpart &p : m_footerparts)
		p = { 0, -1 };
	m_sizeof.set_alignmentsize(8);
	m_viewsizeof = m_sizeof;
	m_metablock.set_alignmentsize(8);
	register_session(this);
}

ZELOREC_v100::~ZELOREC_v100()
{
	unregister_session(this);
	bool open;
	{
		std::shared_lock<std::shared_mutex> life(m_writerlife);
		open = m_writer != nullptr && m_writer->has_file();
	}
	if (open)
		close();
	delete m_writer;
	delete m_fileheader;
	delete m_imageprocess;
}

/*
 * Set-up.
 */

int ZELOREC_v100::set_writer(zepixrec_v100 *writer)
{
	std::lock_guard<std::mutex> lock(m_oplock);
	std::unique_lock<std::shared_mutex> life(m_writerlife);
	if (writer == nullptr)
		return ZELOERR_INVALIDPARAM;
	if (m_writer != nullptr)
		return ZELOERR_UNREACH;
	m_writer = writer;
	return 1;
}

callback_fromrecthread_v100 *ZELOREC_v100::get_writer_callback()
{
	return &m_adapter;
}

void ZELOREC_v100::set_zelorec_sizeof(const ZELOREC_SIZEOF &size)
{
	std::lock_guard<std::mutex> lock(m_oplock);
	// A larger alignment than 8 only keeps the file to one session; the
	// session's own records stay aligned to 8.
	m_largealignment = size.alignment > 8 ? size.alignment : 0;
	m_viewsizeof = size;
	m_sizeof.set_alignmentsize(8);
	m_metablock.set_alignmentsize(8);
	m_sizeofset = 1;
}

int ZELOREC_v100::set_framepersession(int frames)
{
	std::lock_guard<std::mutex> lock(m_oplock);
	if (frames < 1)
		return ZELOERR_INVALIDVALUE;
	if (m_hasheader)
		return ZELOERR_NOWRECORDING;
	m_framespersession = frames;
	return 1;
}

int ZELOREC_v100::set_session_capacity(int binbytes, int textbytes)
{
	std::lock_guard<std::mutex> lock(m_oplock);
	if (binbytes < 0 || textbytes < 0)
		return ZELOERR_INVALIDVALUE;
	if (m_hasheader)
		return ZELOERR_NOWRECORDING;
	m_sessionbincapacity = binbytes;
	m_sessiontextcapacity = textbytes;
	m_sessionuser.assign((size_t)binbytes + (size_t)textbytes, 0);
	m_sessionbinbytes = m_sessiontextbytes = 0;
	return 1;
}

int ZELOREC_v100::set_frame_capacity(int binbytes, int textbytes)
{
	std::lock_guard<std::mutex> lock(m_oplock);
	if (binbytes < 0 || textbytes < 0)
		return ZELOERR_INVALIDVALUE;
	if (m_hasheader)
		return ZELOERR_NOWRECORDING;
	m_framebincapacity = binbytes;
	m_frametextcapacity = textbytes;
	return 1;
}

int ZELOREC_v100::write_header(int binbytes, int textbytes)
{
	std::lock_guard<std::mutex> lock(m_oplock);
	if (m_writer == nullptr)
		return ZELOERR_FAILEDOPENRECFILE;
	if (binbytes < 0 || textbytes < 0)
		return ZELOERR_INVALIDVALUE;
	m_filebincapacity = binbytes;
	m_filetextcapacity = textbytes;
	if (m_fileheader != nullptr)
		return ZELOERR_UNREACH;
	m_fileheader = new ZEPIX_FILEHEADER();
	m_fileheader->magic = ZEPIX_MAGIC;
	m_fileheader->magic2 = ZEPIX_MAGIC2;
	m_fileheader->version = ZEPIX_VERSION_PLAIN;
	m_fileheader->headerbytes = (uint64_t)m_sizeof.get(ZELOREC_SIZEOF::FILEHEADER);
	m_fileheader->bincapacity = binbytes;
	m_fileheader->textcapacity = textbytes;
	const size_t bytes = (size_t)binbytes + (size_t)textbytes;
	if (m_fileuser.size() != bytes)
		m_fileuser.assign(bytes, 0);
	const int r = m_writer->setfileposition(0, 0);
	if (r < 0)
		return r;
	std::vector<uint8_t> header((size_t)m_sizeof.get(ZELOREC_SIZEOF::FILEHEADER), 0);
	memcpy(header.data(), m_fileheader, sizeof *m_fileheader);
	return on_writedata(header.data(), (int64_t)header.size(), m_append == 0);
}

/*
 * The device and its view.
 */

ZELOREC_v100::operationhold::operationhold(ZELOREC_v100 &rec) : m_rec(rec), m_view(nullptr)
{
	for (;;) {
		m_view = rec.view();
		if (m_view != nullptr)
			m_view->lock_update_properties();
		rec.m_oplock.lock();
		if (rec.view() == m_view)
			return;
		rec.m_oplock.unlock();
		if (m_view != nullptr)
			m_view->unlock_update_properties();
	}
}

ZELOREC_v100::operationhold::~operationhold()
{
	m_rec.m_oplock.unlock();
	if (m_view != nullptr)
		m_view->unlock_update_properties();
}

viewbase *ZELOREC_v100::view()
{
	zeloview *device = m_device.load();
	return device != nullptr ? device->get_view() : nullptr;
}

int ZELOREC_v100::read_property(int id, double &value)
{
	viewbase *v = view();
	if (v == nullptr)
		return ZELOERR_UNREACH;
	return v->get_propertyvalue(id, value, 0, 1);
}

int ZELOREC_v100::is_property_perview(int id)
{
	viewbase *v = view();
	if (v == nullptr)
		return 0;
	ZELOPROP_ATTR attr;
	memset(&attr, 0, sizeof attr);
	attr.size = (int32_t)sizeof attr;
	attr.iProp = id;
	return v->propertyattr(&attr, (int)sizeof attr, 1) >= 0 && (attr.attribute & 0x8000) ? 1 : 0;
}

void ZELOREC_v100::set_callback_fromrecctrl(callback_fromrecctrl *controller)
{
	m_controller = controller;
}

int ZELOREC_v100::is_valid()
{
	return is_registered(this);
}

int ZELOREC_v100::attach_hzelo(void *device)
{
	std::lock_guard<std::mutex> lock(m_oplock);
	if (device == nullptr) {
		const int r = end_session();
		m_device = nullptr;
		return r;
	}
	if (m_device.load() != nullptr)
		return ZELOERR_ALREADYOCCUPIED;
	if (m_largealignment > 0 && m_hasheader && !m_viewinfo.empty() && m_viewinfo[0].framecount > 0)
		return ZELOERR_NOTALLOW_MULTISESSION;
	zeloview *d = dynamic_cast<zeloview *>(static_cast<zelobase *>(device));
	if (d == nullptr)
		return ZELOERR_INVALIDHANDLE;
	m_device = d;
	return 1;
}

void ZELOREC_v100::remember_marker(int index, uint32_t value)
{
	std::lock_guard<std::mutex> lock(m_markerlock);
	m_markers[(uint32_t)index % MARKERS] = { index, value, true };
}

uint32_t ZELOREC_v100::held_frameindex(int index, uint32_t value)
{
	std::lock_guard<std::mutex> lock(m_markerlock);
	const marker &m = m_markers[(uint32_t)index % MARKERS];
	if (!m.valid || m.index != index)
		return value;
	// Still the frame that was handed over, or another one since.
	return value == m.value ? (uint32_t)index : (uint32_t)index + 1;
}

int ZELOREC_v100::get_recording_src(int index, void **frame, int &bytes, uint32_t &frameindex)
{
	zeloview *device = m_device.load();
	if (device == nullptr)
		return ZELOERR_UNREACH;
	// The view gives only frames still in its ring: the buffer holds the
	// frame asked for now; its mark is kept for the check after the write.
	uint32_t value = 0;
	const int r = device->get_recording_src(index, frame, bytes, value);
	if (r >= 0) {
		remember_marker(index, value);
		frameindex = (uint32_t)index;
	}
	return r;
}

int ZELOREC_v100::get_recording_srcmarker(int index, uint32_t &frameindex)
{
	zeloview *device = m_device.load();
	if (device == nullptr)
		return ZELOERR_UNREACH;
	uint32_t value = 0;
	const int r = device->get_recording_srcmarker(index, value);
	if (r >= 0)
		frameindex = held_frameindex(index, value);
	return r;
}

int ZELOREC_v100::release_hrec_in_zelo(zeloview *device)
{
	return device != nullptr ? device->on_closed_zelorec() : 1;
}

/*
 * Frames from the view. The view holds its session lock here: nothing in
 * these calls waits for the writer or ends a session.
 */

int ZELOREC_v100::is_recording()
{
	std::shared_lock<std::shared_mutex> life(m_writerlife);
	return m_writer != nullptr && m_writer->is_recording() && !m_writer->is_stopping() ? 1 : 0;
}

int ZELOREC_v100::get_framecapacity()
{
	return m_framespersession.load();
}

ACROSSZELOMETABLOCKv100 *ZELOREC_v100::get_metablock()
{
	return &m_metablock;
}

int ZELOREC_v100::frame_count()
{
	std::lock_guard<std::mutex> lock(m_storelock);
	return m_framecount;
}

int ZELOREC_v100::writeimage(int frame, char *metadata, int bytes)
{
	std::shared_lock<std::shared_mutex> life(m_writerlife);
	if (m_writer == nullptr)
		return ZELOERR_FAILEDOPENRECFILE;
	if (frame_count() >= m_framespersession.load())
		return ZELOERR_WRITEFULL;
	return m_writer->writeimage(frame, metadata, bytes);
}

int ZELOREC_v100::writeimage(void *data, int bytes)
{
	std::shared_lock<std::shared_mutex> life(m_writerlife);
	if (m_writer == nullptr)
		return ZELOERR_FAILEDOPENRECFILE;
	if (frame_count() >= m_framespersession.load())
		return ZELOERR_WRITEFULL;
	return m_writer->writeimage(data, bytes);
}

int ZELOREC_v100::writeimage(int frame, char *footer, int footerbytes, char *metadata, int bytes)
{
	std::shared_lock<std::shared_mutex> life(m_writerlife);
	if (m_writer == nullptr)
		return ZELOERR_FAILEDOPENRECFILE;
	if (frame_count() >= m_framespersession.load())
		return ZELOERR_WRITEFULL;
	return m_writer->writeimage(frame, footer, footerbytes, metadata, bytes);
}

int ZELOREC_v100::skipimage(int frame)
{
	std::shared_lock<std::shared_mutex> life(m_writerlife);
	if (m_writer == nullptr)
		return ZELOERR_FAILEDOPENRECFILE;
	if (frame_count() >= m_framespersession.load())
		return ZELOERR_WRITEFULL;
	return m_writer->skipimage(frame);
}

int ZELOREC_v100::refresh_before_capstart()
{
	std::lock_guard<std::mutex> lock(m_oplock);
	viewbase *v = view();
	const int on = v != nullptr && (v->getvalue_capability_enable_bufproctype() & 0x10) ? 1 : 0;
	if (m_hcsupported && m_hcenabled && !on) {
		// High contrast was switched off since the session started: the
		// session's processing info says so from here on.
		m_hcenabled = 0;
		return write_item_by_code(ZEPIXITEM_PROCESSINFO);
	}
	if (!m_hcsupported)
		return 0;
	return on ? 0 : 1;
}

/*
 * The writer's notifications, on its thread: only the store lock here.
 */

void ZELOREC_v100::on_callback_fromrec_zepixrec(int type, void *data)
{
	bool forward = true;
	switch (type) {
	case ZEPIXREC_NOTIFY_ENDED:
		set_itemstatus(ZEPIXITEM_IMAGEDATA, STATUS_COMPLETE);
		if (m_suppressended.exchange(0))
			forward = false;
		break;
	case ZEPIXREC_NOTIFY_LOSTFRAME:
	case ZEPIXREC_NOTIFY_SKIPPED: {
		std::lock_guard<std::mutex> lock(m_storelock);
		m_missingcount++;
		break;
	}
	case ZEPIXREC_NOTIFY_STORAGEERROR:
	case ZEPIXREC_NOTIFY_WRITEERROR: {
		// The frame did not reach the file (the writer goes on with the
		// next one at the same place): a missing frame of the session,
		// and the file's close says that frames are missing.
		std::lock_guard<std::mutex> lock(m_storelock);
		m_missingcount++;
		m_failedwrites++;
		break;
	}
	case ZEPIXREC_NOTIFY_QUEUEHIGH:
		break;
	case ZEPIXREC_NOTIFY_WRITTEN:
		set_recimage_info(static_cast<const RECCALLBACK_OPTIONv100 *>(data));
		break;
	default:
		return;
	}
	callback_fromrecctrl *controller = m_controller.load();
	if (forward && controller != nullptr)
		controller->do_callback(type, nullptr);
}

void ZELOREC_v100::set_recimage_info(const RECCALLBACK_OPTIONv100 *option)
{
	if (option == nullptr || option->records != 1 || option->frame == nullptr)
		return;
	const RECCALLBACK_FRAMEv100 &f = *option->frame;
	int64_t imagedata = 0;
	if (get_dataoffset(ZEPIXITEM_IMAGEDATA, imagedata) < 0)
		imagedata = 0;
	imagedata += m_sessionstart;
	const bool block = f.metablock != nullptr && f.metablockbytes == m_metablock.get_length();

	std::lock_guard<std::mutex> lock(m_storelock);
	const int n = m_framecount;
	const int frames = f.framesperwrite > 0 ? f.framesperwrite : 0;
	const int views = f.views < m_views ? f.views : m_views;
	for (int d = 0; d < views; d++) {
		ZELOREC_VIEWMETAINFOv100 &store = m_stores[(size_t)d];
		for (int i = 0; i < frames; i++) {
			const size_t at = (size_t)n + (size_t)i;
			if (at >= store.framestamp.size())
				break;
			if (block) {
				uint32_t stamp = 0;
				int s = 0, us = 0;
				if (m_metablock.get_metadata_framestamp(f.metablock, f.metablockbytes, d, i, stamp))
					store.framestamp[at] = stamp;
				if (m_metablock.get_metadata_timestamp(f.metablock, f.metablockbytes, d, i, s, us))
					store.timestamp[at] = { (uint32_t)s, us };
			}
			if (at < store.frameoffset.size())
				store.frameoffset[at] = (m_append - imagedata) + (int64_t)i * m_layouts[(size_t)d].framebytes;
		}
	}
	m_framecount = n + frames;
	m_lastblockbytes = f.byteswritten;
	m_imagebytes += f.byteswritten;
	m_append += f.byteswritten;
}

/*
 * Status, pause, resume, close.
 */

int ZELOREC_v100::status(ZELOREC_STATUS *rec)
{
	std::lock_guard<std::mutex> lock(m_oplock);
	if (m_writer == nullptr)
		return ZELOERR_FAILEDOPENRECFILE;
	if (rec == nullptr || rec->size < 32)
		return ZELOERR_INVALIDPARAM;
	const int frames = frame_count();
	const int sessions = m_fileheader != nullptr ? m_fileheader->sessions : 0;
	const int total = m_fileheader != nullptr ? m_fileheader->totalframes : 0;
	// A session whose end is written (a close that failed behind it) is in
	// the file header's counts already: it is the last one finished.
	const uint32_t header = m_hasheader ? get_itemstatus(ZEPIXITEM_SESSIONHEADER) : STATUS_NONE;
	const bool counted = header == STATUS_SCHEDULED || header == STATUS_COMPLETE;
	// Without a device and without frames of its own, the current session
	// is the last one finished.
	rec->currentsession_index = counted || (m_device.load() == nullptr && frames == 0) ? sessions - 1 : sessions;
	rec->maxframecount_per_session = m_framespersession.load();
	rec->currentframe_index = frames - 1;
	{
		std::lock_guard<std::mutex> store(m_storelock);
		rec->missingframe_count = m_missingcount;
	}
	rec->flags = m_writer->is_recording() ? 1 : 0;
	rec->totalframecount = (counted ? 0 : frames) + total;
	return 1;
}

int ZELOREC_v100::pause()
{
	std::lock_guard<std::mutex> lock(m_oplock);
	if (m_writer == nullptr)
		return ZELOERR_FAILEDOPENRECFILE;
	if (m_paused)
		return 1;
	m_paused = 1;
	if (!m_writer->is_recording())
		return 1;
	const int r = stop_recording();
	if (r < 0)
		return r;
	// The session ends here; its user items wait for the resume or close.
	return write_session_item_on_end();
}

int ZELOREC_v100::resume()
{
	// The new session's items read the view's properties.
	operationhold hold(*this);
	if (m_writer == nullptr)
		return ZELOERR_FAILEDOPENRECFILE;
	if (!m_paused)
		return ZELOERR_NOTBUSY;
	m_paused = 0;
	if (m_writer->is_recording())
		return ZELOERR_NOWRECORDING;
	int r = close_session();
	if (r < 0)
		return r;
	clear_itemstatus();
	// A new session at the append position with the same table and layout.
	r = write_session_item_on_start(nullptr, m_views);
	if (r < 0)
		return r;
	return start_recording();
}

int ZELOREC_v100::close()
{
	zeloview *device = nullptr;
	int r = 1;
	{
		std::lock_guard<std::mutex> lock(m_oplock);
		if (m_writer == nullptr)
			return 1;
		if (m_hasheader) {
			stop_recording();
			schedule_useritems();
			r = end_session_and_file();
			if (r < 0)
				return r;
		}
		// The device is told after this object's locks are let go: the
		// view takes its session lock there, which it also holds while
		// it hands this object frames.
		device = m_device.exchange(nullptr);
		m_stores.clear();
		r = m_writer->writeclose(m_append);
		if (r >= 0) {
			zepixrec_v100 *writer;
			{
				std::unique_lock<std::shared_mutex> life(m_writerlife);
				writer = m_writer;
				m_writer = nullptr;
			}
			delete writer;
			// The file is whole, but frames handed to it failed to
			// reach it: not a plain success.
			std::lock_guard<std::mutex> store(m_storelock);
			if (m_failedwrites > 0)
				r = ZELOERR_FAILEDWRITEDATA;
		}
	}
	release_hrec_in_zelo(device);
	return r;
}

int ZELOREC_v100::end_session_and_file()
{
	// Every step can be taken again after a failure: a finished session is
	// not written again, and the end block and the file's user data go
	// behind the last session until the whole end is in the file, when the
	// append position moves past them.
	int r = write_session_item_on_end();
	if (r < 0)
		return r;
	int64_t end;
	{
		std::lock_guard<std::mutex> lock(m_storelock);
		end = m_append;
	}
	const int endbytes = m_sizeof.get(ZELOREC_SIZEOF::ENDBLOCK);
	std::vector<uint8_t> zeros((size_t)endbytes, 0);
	r = write_uncounted(end, zeros.data(), endbytes);
	if (r < 0)
		return r;
	const int64_t binoffset = end + endbytes;
	const int binbytes = m_filebincapacity > 0 ? m_filebinbytes : 0;
	const int textbytes = m_filetextcapacity > 0 ? m_filetextbytes : 0;
	const int64_t userbytes = m_sizeof.round((int64_t)binbytes + textbytes);
	if (userbytes > 0) {
		std::vector<uint8_t> user((size_t)userbytes, 0);
		if (binbytes > 0)
			memcpy(user.data(), m_fileuser.data(), (size_t)binbytes);
		if (textbytes > 0)
			memcpy(user.data() + binbytes, m_fileuser.data() + m_filebincapacity, (size_t)textbytes);
		r = write_uncounted(binoffset, user.data(), userbytes);
		if (r < 0)
			return r;
	}
	if (m_fileheader != nullptr) {
		m_fileheader->binoffset = (uint64_t)binoffset;
		m_fileheader->binbytes = binbytes;
		m_fileheader->textoffset = (uint64_t)(binoffset + binbytes);
		m_fileheader->textbytes = textbytes;
		m_fileheader->codepage = m_filecodepage;
		std::vector<uint8_t> header((size_t)m_sizeof.get(ZELOREC_SIZEOF::FILEHEADER), 0);
		memcpy(header.data(), m_fileheader, sizeof *m_fileheader);
		r = write_uncounted(0, header.data(), (int64_t)header.size());
		if (r < 0)
			return r;
	}
	{
		std::lock_guard<std::mutex> lock(m_storelock);
		m_append = binoffset + userbytes;
	}
	m_hasheader = 0;
	m_viewinfo.clear();
	return 1;
}
