/*
 * Base behaviour of a grabber: open counting, frame and data buffers, capture start and stop,
 * events, look-up tables and descriptive strings. A capture needs open(), which makes the capture
 * object, and then allocbuffer() or attachbuffer(), which set flag 2 in m_stateflags; captureex()
 * refuses without both. Frame hooks record the newest index and pass the event to the view through
 * raise_event(), and the copier then works from m_lastconfirmedframe towards m_lastreadyframe.
 * m_opencount counts opens and borrowers of the serial port, while m_refcount separately counts
 * selecting users under m_mutex.
 */
#include "grabimpl.h"

#include <stdint.h>
#include <string.h>

#include <new>

#include "devicetypelist.h"
#include "framebuffer.h"
#include "qThreadCapture.h"
#include "syncMutex.h"

namespace {

// Raw row bytes of `width` pixels. A 12-bit packed camera stream whose output
// is not packed is sized by the output stream type.
int raw_rowbytes(const streamtype &st, const streamtype &out, int width)
{
	if ((st.value & 0xFC80) == 0x3000 && (out.value & 0xFC80) != 0x3000)
		return out.get_input_rowbytes(width);
	return st.get_input_rowbytes(width);
}

int channels_of(const streamtype &st)
{
	// The mask drops the bits that do not choose the kind, so 0x9001 still matches 0x9000 and
	// gives 3.
	uint32_t k = st.value & 0xFC80;
	return (k == 0x9000 || k == 0x9800) ? 3 : 1;
}

} // namespace

// The last-frame and last-data indices start at -1 because 0 is a real index. m_capture stays null
// until open(), which makes is_busy() answer 0 and captureex() answer notready.
grabimpl::grabimpl()
	: m_left(0), m_top(0), m_width(0), m_height(0), m_rawrowbytes(0), m_extrapixels(0),
	  m_channels(1), m_framebytes(0), m_bundlerowbytes(0), m_packetbytes(0),
	  m_bundlelines(0), m_bundlegap(0), m_fillbyte(0), m_framebuffer(new framebuffer),
	  m_framecount(0), m_captureframecount(0), m_allocatedframecount(0),
	  m_lastreadyframe(-1), m_lastconfirmedframe(-1), m_lastcopiedframe(-1), m_frameindex4(-1),
	  m_framepercycle(0), m_buffersplit(1), m_bundleword(0),
	  m_framereadyreason(GRAB_CALLBACK_FRAMEREADY), m_capture(nullptr), m_capturing(0),
	  m_suspended(0), m_attachbuffertype(0), m_bufferowner(nullptr), m_areaword60(0),
	  m_framesperbundle(0), m_embeddedlinefooter(0), m_samplemask(0), m_copyimage(nullptr),
	  m_footers(nullptr), m_footercount(0), m_footerkind(0), m_footerbytes(0), m_stateflags(0),
	  m_databuffer(new framebuffer), m_dataitembytes(0), m_datacount(0), m_dataword3(0),
	  m_dataword4(0), m_lastreadydata(-1), m_lastcopieddata(-1), m_lutenabled(0), m_lutlayout(0),
	  m_lut(nullptr), m_lut2(nullptr), m_zigzagenable(0), m_zigzagcount(0), m_zigzagstep(0),
	  m_ingaaskind(0), m_ingaascount(0), m_callback(nullptr), m_callbackuser(nullptr),
	  m_callbacksupport(1), m_slave(nullptr), m_openstatus(0), m_slavetype(0), m_slaveboard(0),
	  m_serialportgrabber(nullptr), m_opencount(0), m_cameratype(0), m_supporttriggerperiod(0),
	  m_legacymodulesupport(0), m_needdatamask(0), m_selectormode(nullptr), m_refcount(0),
	  m_mutex(new syncMutex), m_genicam(nullptr), m_reserved(-1)
{
	memset(m_lutwords, 0, sizeof(m_lutwords));
	memset(m_lutRGB, 0, sizeof(m_lutRGB));
	memset(m_zigzag, 0, sizeof(m_zigzag));
	memset(m_ingaas, 0, sizeof(m_ingaas));
	m_cameraid[0] = m_model[0] = m_cameraversion[0] = m_fgdeviceproperties[0] = 0;
	memset(&m_grabspec, 0, sizeof(m_grabspec));
	m_mutex->create();
}

grabimpl::~grabimpl()
{
	delete[] m_lut;
	delete[] m_lut2;
	for (uint16_t *t : m_lutRGB)
		delete[] t;
	// The capture object goes before the buffers; the other order would leave it alive with its
	// frames already freed.
	delete m_capture;
	delete m_framebuffer;
	delete m_databuffer;
	delete_copyimage();
	delete_copybands();
	m_mutex->destroy();
	delete m_mutex;
	delete m_genicam;
	// The footer table belongs to whoever attached it, so it is forgotten and not deleted.
	m_footers = nullptr;
}

// Open counting

int grabimpl::open()
{
	on_open();
	// The first open makes the capture object; later ones only add to the count that close() takes
	// down.
	if (m_opencount++ == 0 && !m_capture)
		m_capture = new qThreadCapture;
	m_openstatus = 1;
	return 1;
}

int grabimpl::close(int force)
{
	// A forced close tears down at once, whatever the count. Otherwise only the close that takes
	// the count from 1 to 0 runs on_close(), and surplus closes change nothing.
	if (force) {
		on_close(force);
		return 1;
	}
	if (m_opencount <= 0)
		return 1;
	if (m_opencount-- == 1)
		on_close(0);
	return 1;
}

int grabimpl::on_open()
{
	return 1;
}

int grabimpl::on_close(int /*force*/)
{
	{
		// Cleared before the rest, so that an event raised during the teardown finds no callback
		// and is dropped.
		std::lock_guard<std::mutex> l(m_callbacklock);
		m_callback = nullptr;
		m_callbackuser = nullptr;
	}
	delete m_capture;
	m_capture = nullptr;
	m_framebuffer->free();
	delete_copyimage();
	m_framecount = 0;
	m_allocatedframecount = 0;
	m_captureframecount = 0;
	// Flag 2 must fall together with the buffers: it is what captureex(), idle() and is_busy()
	// take as proof that there are frames.
	m_stateflags &= ~2u;
	m_bufferowner = nullptr;
	m_databuffer->free();
	m_datacount = 0;
	if (m_serialportgrabber) {
		grabimpl *g = m_serialportgrabber;
		// Nulled before the reference is given back, so a second on_close() cannot release the
		// same lender twice.
		m_serialportgrabber = nullptr;
		g->end_reference();
	}
	m_openstatus = 0;
	return 1;
}

int grabimpl::start_reference()
{
	// A borrower counts as one more open without running open(), so the lender's own last close()
	// does not shut it down while its port is in use.
	m_opencount++;
	return 1;
}

int grabimpl::end_reference()
{
	// The borrower's release may be the last one and then closes the lender. The test for 1 keeps
	// a surplus release from taking the count below zero.
	if (m_opencount >= 1 && m_opencount-- == 1)
		on_close(0);
	return 1;
}

// The first user's open and the last user's close run under the grabber
// mutex: a second user must not find the grabber counted open before it is.
int grabimpl::on_select_open()
{
	m_mutex->lock();
	int r = m_refcount++ == 0 ? open() : 1;
	m_mutex->unlock();
	return r;
}

int grabimpl::on_select_close(int force)
{
	m_mutex->lock();
	// The count before the call decides: only 1 leads to close(), while a surplus call that finds
	// 0 answers 1 and closes nothing.
	int was = m_refcount;
	if (m_refcount > 0)
		m_refcount--;
	int r = was == 1 ? close(force) : 1;
	m_mutex->unlock();
	return r;
}

// Only counts: unlike on_select_open() the first reference opens nothing, and releaseref() closes
// nothing when it reaches 0.
int grabimpl::addref()
{
	m_mutex->lock();
	int r = ++m_refcount;
	m_mutex->unlock();
	return r;
}

int grabimpl::releaseref()
{
	m_mutex->lock();
	int r = m_refcount > 0 ? --m_refcount : 0;
	m_mutex->unlock();
	return r;
}

int grabimpl::get_refcount()
{
	m_mutex->lock();
	int r = m_refcount;
	m_mutex->unlock();
	return r;
}

int grabimpl::use_serialport_of(grabbase3 *value)
{
	// The former lender is released first and may close here if this was its last reference.
	if (m_serialportgrabber)
		m_serialportgrabber->end_reference();
	// Null, or a grabber not built on grabimpl, leaves no lender. A new lender stays referenced
	// until on_close() or the next call here.
	m_serialportgrabber = dynamic_cast<grabimpl *>(value);
	if (m_serialportgrabber)
		m_serialportgrabber->start_reference();
	return 1;
}

// Buffers

bool grabimpl::store_area(const GRABAREA &area)
{
	// Sizes are worked out from the stream type held at this moment, so set_streamtype() must come
	// before the allocation or attachment.
	m_left = area.left;
	m_top = area.top;
	m_width = area.width;
	m_height = area.height;
	m_extrapixels = area.extrapixels;
	m_bundlerowbytes = area.bundlerowbytes;
	m_packetbytes = area.packetbytes;
	m_bundlelines = area.bundlelines;
	m_bundlegap = area.bundlegap;
	m_framesperbundle = area.framesperbundle;
	m_areaword60 = area.word60;

	// The geometry comes from the caller's record: a row or frame that does
	// not fit the 32-bit sizes cannot be allocated.
	m_channels = channels_of(m_streamtype);
	// Zeroed ahead of the checks, so a refused area does not leave the sizes of the former one
	// behind.
	m_rawrowbytes = 0;
	m_framebytes = 0;
	// Added in 64 bits, because two large 32-bit values could overflow before the range check sees
	// them.
	int64_t rowpixels = (int64_t)m_width + m_extrapixels;
	if (rowpixels < 0 || rowpixels > INT32_MAX || m_height < 0)
		return false;
	streamtype out;
	get_grabout_streamtype(out);
	int rowbytes = raw_rowbytes(m_streamtype, out, (int)rowpixels);
	// m_framebytes covers one channel while m_rawrowbytes covers the whole row. A three-channel
	// row of 6000 bytes and 1000 lines gives 6000 / 3 * 1000 = 2,000,000 bytes.
	int64_t framebytes = (int64_t)m_height * (rowbytes / m_channels);
	if (rowbytes < 0 || rowbytes == INT32_MAX || framebytes > INT32_MAX)
		return false;
	m_rawrowbytes = rowbytes;
	m_framebytes = (int)framebytes;
	return true;
}

// A failed allocation leaves the grabber without buffers: nothing may be
// captured into the set that was freed.
void grabimpl::free_framebuffer()
{
	m_framebuffer->free();
	m_framecount = 0;
	m_allocatedframecount = 0;
	m_stateflags &= ~2u;
}

int grabimpl::allocbuffer(GRABAREA &area, int frames, void *user)
{
	// Replacing buffers under a running capture would pull away the frames being filled, so the
	// capture must have ended first.
	if (is_busy())
		return graberr::busy;
	if (!store_area(area)) {
		free_framebuffer();
		return graberr::nomemory;
	}
	// Fewer than one frame asks for the default of 3.
	m_framecount = frames < 1 ? 3 : frames;
	m_captureframecount = 0;
	// Runs after the area and the frame count are stored, since alloc_framebuffer() takes its
	// sizes from them.
	int r = on_prepare_buffer();
	if (r < 0) {
		free_framebuffer();
		return r;
	}
	// Remembered for is_grabber_excluded(), which turns away users other than this one.
	m_bufferowner = user;
	m_allocatedframecount = get_allocated_framecount();
	return 1;
}

int grabimpl::allocbuffer(GRABAREA &source, GRABAREA &target, int frames, void *user)
{
	int r = allocbuffer(source, frames, user);
	if (r < 0)
		return r;
	// The old copy object is replaced only once the new buffers exist; a failed allocation returns
	// above and leaves it in place.
	delete_copyimage();
	choose_copyimage(source, target);
	share_copybands();
	return 1;
}

int grabimpl::allocbuffer(GRABAREA &source, GRABAREA *targets, int count, int frames, void *user)
{
	int r = allocbuffer(source, frames, user);
	if (r < 0)
		return r;
	delete_copyimage();
	// Without targets the grabber ends with buffers but no copy object, and the copy process
	// settings then answer notready.
	if (targets && count > 0) {
		r = choose_copyimage_multiview(source, targets, count);
		share_copybands();
		return r;
	}
	return 1;
}

int grabimpl::alloc_framebuffer(int bytes)
{
	m_framebuffer->alloc(bytes, m_framecount, 0, 0, m_bundleword);
	// Success is read from the buffer set itself: if it is still empty, the memory was not
	// obtained.
	if (m_framebuffer->is_empty())
		return graberr::nomemory;
	// A fill value of 0 means no filling, so the contents of new frames are then not set here.
	if (m_fillbyte)
		m_framebuffer->initialize_buffer(m_fillbyte);
	m_stateflags |= 2;
	return 1;
}

void **grabimpl::new_frametable()
{
	// The caller owns the table and must free it with delete[]. Its addresses hold only as long as
	// the present frame buffers do.
	void **table = new (std::nothrow) void *[m_framecount];
	if (!table)
		return nullptr;
	for (int i = 0; i < m_framecount; i++) {
		table[i] = m_framebuffer->lock(i);
		m_framebuffer->unlock();
	}
	return table;
}

int grabimpl::on_prepare_buffer()
{
	int split = m_buffersplit > 0 ? m_buffersplit : 1;
	// With a split above 1 each buffer holds only part of a frame: 8,000,000 bytes split by 2
	// gives buffers of 4,000,000.
	return alloc_framebuffer(m_framebytes / split);
}

int grabimpl::attachbuffer(GRABAREA &area, void **frames, int count, void *user)
{
	if (is_busy())
		return graberr::busy;
	if (!frames)
		return graberr::badmessage;
	if (!store_area(area)) {
		free_framebuffer();
		return graberr::nomemory;
	}
	// The count is taken as given, without the default of 3 that allocbuffer() applies. The frames
	// stay the caller's memory and m_framebuffer is not filled from them here.
	m_framecount = count;
	m_captureframecount = 0;
	int r = on_attach_buffer(frames);
	if (r < 0) {
		free_framebuffer();
		return r;
	}
	m_bufferowner = user;
	m_allocatedframecount = get_allocated_framecount();
	return 1;
}

int grabimpl::on_attach_buffer(void **frames)
{
	m_stateflags |= 2;
	if (m_fillbyte && m_framebytes > 0) {
		int split = m_buffersplit > 0 ? m_buffersplit : 1;
		// A split frame takes several pointers: 4 frames split by 2 read 8 entries, so the table
		// must be that long. Null entries are skipped.
		int n = m_framecount * split;
		for (int i = 0; i < n; i++) {
			if (frames[i])
				memset(frames[i], (int)(m_fillbyte & 0xFF), m_framebytes / split);
		}
	}
	return 1;
}

int grabimpl::releasebuffer()
{
	int r = on_release_buffer();
	// If the hook refuses, the frame counts and the copy object stay. The data buffers are
	// released in both cases, and their result is the answer.
	if (r >= 0) {
		delete_copyimage();
		m_framecount = 0;
		m_allocatedframecount = 0;
		m_captureframecount = 0;
	}
	return on_release_databuffer();
}

int grabimpl::on_release_buffer()
{
	if (!m_framebuffer->is_empty())
		m_framebuffer->free();
	m_stateflags &= ~2u;
	// Without an owner is_grabber_excluded() turns nobody away.
	m_bufferowner = nullptr;
	return 1;
}

int grabimpl::allocdatabuffer(int itembytes, int count, int third, int fourth)
{
	if (is_busy())
		return graberr::busy;
	// The last two values are accepted only as 0.
	if (third != 0 || fourth != 0)
		return graberr::invalidargument;
	// Only the item size and count are kept here; memory is left to on_prepare_databuffer(), whose
	// default makes none.
	m_dataitembytes = itembytes;
	m_datacount = count;
	m_dataword3 = m_dataword4 = 0;
	if (on_prepare_databuffer() < 0)
		m_databuffer->free();
	return 1;
}

int grabimpl::on_prepare_databuffer()
{
	return 1;
}

int grabimpl::on_release_databuffer()
{
	if (!m_databuffer->is_empty())
		m_databuffer->free();
	return 1;
}

int grabimpl::wait_bufferready(int /*timeout*/)
{
	return 0;
}

int grabimpl::attach_footerbuffer(void **footers, int count, uint32_t kind, int bytes)
{
	if (is_busy())
		return graberr::busy;
	if (!footers)
		return graberr::badmessage;
	// Smallest footer accepted for each kind. Kind 2 needs 8 bytes, so 6 is refused and 12 passes;
	// an unknown kind is refused whatever its size.
	int need;
	switch (kind) {
	case 1:
		need = 20;
		break;
	case 2:
	case 3:
		need = 8;
		break;
	case 4:
	case 5:
		need = 16;
		break;
	default:
		return graberr::badmessage;
	}
	if (bytes < need)
		return graberr::badmessage;
	// The table is kept by pointer, so it must live until release_footerbuffer().
	m_footers = footers;
	m_footercount = count;
	m_footerkind = kind;
	m_footerbytes = bytes;
	return 1;
}

int grabimpl::release_footerbuffer()
{
	m_footers = nullptr;
	m_footercount = 0;
	return 1;
}

// Capture

int grabimpl::captureex(int value)
{
	if (!m_capture || !(m_stateflags & 2))
		return graberr::notready;
	m_captureframecount = value;
	// Set before the start, because frames may arrive before wait_start() returns and
	// get_nextcopied_frameindex() offers none while this is 0.
	m_capturing = 1;
	// A grabber whose capture start fails must not report a running
	// capture: the hook's failure is the answer.
	int r = m_capture->start(this);
	if (r >= 0)
		r = m_capture->wait_start(10000);
	// Three outcomes: negative is a failure, 0 means the start was not reported within the wait,
	// and positive means running. Both of the first two must take m_capturing back.
	if (r < 0) {
		m_capturing = 0;
		return r;
	}
	if (r == 0) {
		m_capturing = 0;
		return graberr::timeout;
	}
	m_suspended = 0;
	return 1;
}

int grabimpl::on_start_capture()
{
	// Frame numbers begin again with each capture; old indices would make the copier look for
	// frames of the former run.
	m_lastreadyframe = -1;
	m_lastconfirmedframe = -1;
	m_lastcopiedframe = -1;
	m_frameindex4 = -1;
	m_lastreadydata = -1;
	m_lastcopieddata = -1;
	return 1;
}

int grabimpl::idle()
{
	// With attach type 0 copying stops at once. For other types on_abort_capture() clears the
	// flag, so frames that arrive before the real end can still be fetched.
	if (m_attachbuffertype == 0)
		m_capturing = 0;
	// Only requests the stop; callers that need the capture ended must follow with wait_idle().
	if (m_capture && (m_stateflags & 2))
		m_capture->abort_capture();
	return 1;
}

int grabimpl::wait_idle()
{
	// With no capture object or no buffers there is nothing to wait for, and the answer is 1.
	if (m_capture && (m_stateflags & 2))
		return m_capture->wait_abort(10000) ? 1 : graberr::timeout;
	return 1;
}

int grabimpl::is_busy()
{
	return (m_capture && (m_stateflags & 2) && m_capture->is_busy()) ? 1 : 0;
}

int grabimpl::is_capture_ready()
{
	return (m_capture && (m_stateflags & 2)) ? 1 : graberr::notready;
}

int grabimpl::suspend_capture(int value)
{
	m_suspended = 1;
	// A non-zero value only marks the grabber suspended and leaves the capture object running.
	if (m_capture && value == 0)
		m_capture->suspend_capture();
	return 1;
}

int grabimpl::resume_capture()
{
	if (m_capture)
		m_capture->resume_capture();
	m_suspended = 0;
	return 1;
}

// Frames and data items

void *grabimpl::lock_capture_buffer(int index, int &rowbytes)
{
	// The row size is filled in even when the lock gives null. A successful lock must be paired
	// with unlock_capture_buffer().
	rowbytes = m_rawrowbytes;
	return m_framebuffer->lock(index);
}

void grabimpl::unlock_capture_buffer()
{
	m_framebuffer->unlock();
}

void *grabimpl::lock_capture_databuffer(int index, int &itembytes)
{
	itembytes = m_dataitembytes;
	return m_databuffer->lock(index);
}

void grabimpl::unlock_capture_databuffer()
{
	m_databuffer->unlock();
}

int grabimpl::is_need_realindex_to_lock_capture_buffer()
{
	return 0;
}

int grabimpl::is_data_in_devicebuffer(int /*index*/)
{
	return 0;
}

void *grabimpl::lock_capture_mergedbuffer(int /*index*/, int & /*rowbytes*/)
{
	return nullptr;
}

int grabimpl::lock_reload_devicebuffer(int /*index*/, void *& /*src*/, int & /*rowbytes*/)
{
	return graberr::notsupport;
}

int grabimpl::unlock_reload_devicebuffer()
{
	return graberr::notsupport;
}

void grabimpl::on_confirm_frame(int /*index*/)
{
}

void grabimpl::on_confirm_timestamp(int /*index*/)
{
}

void grabimpl::set_blocking_internalemulation(int /*value*/)
{
}

int grabimpl::confirm_frame(int value)
{
	// The hook runs before the index moves, so get_nextcopied_frameindex() does not go past the
	// frame until the hook is done with it.
	on_confirm_frame(value);
	m_lastconfirmedframe = value;
	return 1;
}

int grabimpl::confirm_grabmeta(int value)
{
	if (!is_support_timestamp())
		return graberr::notsupport;
	on_confirm_timestamp(value);
	return 1;
}

int grabimpl::get_nextcopied_frameindex()
{
	if (m_allocatedframecount <= 0 || !m_capturing)
		return -1;
	// Indices run on and are not buffer numbers. With 4 buffers and frame 10 ready, 8 confirmed
	// gives 9; with 3 confirmed the gap of 7 exceeds 4, so the answer is 10.
	int c = m_lastreadyframe;
	int b = m_lastconfirmedframe;
	if (b == c)
		return -1;
	// The copier fell behind by more than the buffers hold: jump to the newest.
	if (m_allocatedframecount < c - b)
		return c;
	return b + 1;
}

int grabimpl::get_nextcopied_dataindex()
{
	// Unlike frames, data items are offered strictly one after another, with no jump to the
	// newest.
	if (m_datacount > 0 && m_capturing && m_lastcopieddata != m_lastreadydata)
		return m_lastcopieddata + 1;
	return -1;
}

int grabimpl::copy_data(int /*first*/, void *dst, int /*third*/, int index, int /*fifth*/)
{
	if (m_datacount == 0 || m_lastreadydata < 0)
		return graberr::busy;
	// The running index is folded into the buffer set: index 10 with 4 items reads slot 2.
	int i = index % m_datacount;
	if (i < 0)
		return graberr::outofrange;
	int bytes = 0;
	void *item = lock_capture_databuffer(i, bytes);
	if (!item)
		return graberr::unreach;
	// `dst` must hold a whole item of m_dataitembytes. A null `dst` copies nothing, yet the item
	// still counts as copied below.
	if (dst && bytes > 0)
		memcpy(dst, item, bytes);
	unlock_capture_databuffer();
	// The running index is kept and not the slot, because get_nextcopied_dataindex() compares it
	// with m_lastreadydata.
	m_lastcopieddata = index;
	return 1;
}

int grabimpl::is_grabber_excluded(void *value)
{
	// The owner itself passes, and so does everyone while no owner is set.
	return (m_bufferowner && m_bufferowner != value) ? 1 : 0;
}

// Frame events

namespace {

// The grabbers whose events the calling thread is handing on, innermost
// first: a callback may stop the capture, which raises events of its own.
struct raising {
	// One link of a list that lives on the stack: each raise_event() puts its own link in front
	// and takes it off on return.
	const grabimpl *grabber;
	const raising *outer;
};
thread_local const raising *t_raising = nullptr;

int raised_here(const grabimpl *grabber)
{
	// Counts how deeply this thread is nested in events of one grabber; links of other grabbers
	// are passed over.
	int n = 0;
	for (const raising *r = t_raising; r != nullptr; r = r->outer)
		n += r->grabber == grabber;
	return n;
}

} // namespace

int grabimpl::raise_event(GRAB_CALLBACK_REASON reason, int arg)
{
	GRAB_CALLBACK f;
	void *user;
	{
		// Callback and user value are copied as a pair under the lock, and the call is made
		// without it. Holding the lock would block a callback that calls set_callback() or raises
		// another event.
		std::lock_guard<std::mutex> l(m_callbacklock);
		f = m_callback;
		user = m_callbackuser;
		if (!f)
			return 0;
		// Counted under the same lock that read the callback, so set_callback() cannot miss an
		// event that is about to call the old one.
		m_callbacksrunning++;
	}
	// The destructor does the undoing, so the list and the count are restored however the callback
	// is left, an exception included.
	struct done {
		grabimpl &g;
		raising here;
		~done()
		{
			t_raising = here.outer;
			std::lock_guard<std::mutex> l(g.m_callbacklock);
			g.m_callbacksrunning--;
			// Wakes a set_callback() that is waiting for the running events to go down.
			g.m_callbackdone.notify_all();
		}
	} d{ *this, { this, t_raising } };
	// The link sits inside `d`, which lives until the callback has returned.
	t_raising = &d.here;
	return f(this, user, reason, arg, nullptr);
}

bool grabimpl::has_callback()
{
	std::lock_guard<std::mutex> l(m_callbacklock);
	return m_callback != nullptr;
}

/*
 * A view that goes (or takes another callback) gets no event after this
 * returns: a change waits for the events another thread is handing to the
 * old callback, never for those of the calling thread (a callback that
 * changes it). Setting the same callback again waits for nothing.
 */
int grabimpl::set_callback(GRAB_CALLBACK function, void *user)
{
	std::unique_lock<std::mutex> l(m_callbacklock);
	const bool changed = m_callback != function || m_callbackuser != user;
	// Stored before the wait, so events that begin meanwhile already go to the new callback.
	m_callback = function;
	m_callbackuser = user;
	if (changed) {
		const int own = raised_here(this);
		// A callback that changes itself sees 1 running and 1 of its own and goes on at once. With
		// a second thread also inside a callback it is 2 against 1, and it waits for that one. The
		// wait gives up the lock, which the ending event needs.
		m_callbackdone.wait(l, [&] { return m_callbacksrunning <= own; });
	}
	return 1;
}

int grabimpl::on_buffer_ready(int index)
{
	// Recorded before the event, so the callback can already ask get_nextcopied_frameindex() for
	// this frame.
	m_lastreadyframe = index;
	return raise_event(m_framereadyreason, index);
}

int grabimpl::on_vvalid_begin(int value)
{
	return raise_event(GRAB_CALLBACK_VVALID_BEGIN, value);
}

int grabimpl::on_interrupt_fifooverflow()
{
	return raise_event(GRAB_CALLBACK_FIFOOVERFLOW, 0);
}

int grabimpl::on_interrupt_timeout()
{
	return raise_event(GRAB_CALLBACK_TIMEOUT, 0);
}

int grabimpl::on_interrupt_lostframe()
{
	return raise_event(GRAB_CALLBACK_LOSTFRAME, 0);
}

int grabimpl::on_vvalid_end()
{
	return raise_event(GRAB_CALLBACK_VVALID_END, 0);
}

int grabimpl::on_interrupt_exposureabort()
{
	return raise_event(GRAB_CALLBACK_EXPOSUREABORT, 0);
}

int grabimpl::on_abort_capture()
{
	// Counterpart of idle(), which clears the flag itself only for attach type 0.
	if (m_attachbuffertype != 0)
		m_capturing = 0;
	if (has_callback()) {
		raise_event(GRAB_CALLBACK_ABORTCAPTURE, 0);
		// Asked again because the view may have removed its callback while handling the abort
		// event.
		if (is_required_delayed_idle() && has_callback())
			raise_event(GRAB_CALLBACK_DELAYEDIDLE, 0);
	}
	return 1;
}

int grabimpl::on_frame_is_pending(int index)
{
	// A pending frame also moves the newest index, so the copier is offered it just like a
	// finished one.
	m_lastreadyframe = index;
	return raise_event(GRAB_CALLBACK_FRAMEPENDING, index);
}

int grabimpl::on_databuffer_ready(int index)
{
	m_lastreadydata = index;
	return raise_event(GRAB_CALLBACK_DATAREADY, index);
}

int grabimpl::on_interrupt_cxperror()
{
	return raise_event(GRAB_CALLBACK_CXPERROR, 0);
}

int grabimpl::on_interrupt_skipblockid()
{
	return raise_event(GRAB_CALLBACK_SKIPBLOCKID, 0);
}

int grabimpl::on_refreshing()
{
	return raise_event(GRAB_CALLBACK_REFRESHING, 0);
}

int grabimpl::on_resumed(int value)
{
	return raise_event(GRAB_CALLBACK_RESUMED, value);
}

int grabimpl::on_disconnected()
{
	return raise_event(GRAB_CALLBACK_DISCONNECTED, 0);
}

int grabimpl::get_support_callback()
{
	// Bit 0 passes through unchanged, while bit 1 also needs the camera type to be listed. A value
	// of 3 answers 3 for a listed type and 1 for another.
	if (!(m_callbacksupport & 2))
		return m_callbacksupport & 1;
	return (m_callbacksupport & 1) + (devicetypelist_supports(m_cameratype) ? 2 : 0);
}

// Fixed behaviours

int grabimpl::set_openstatus(int value)
{
	m_openstatus = value;
	return 1;
}

int grabimpl::set_attachbuffer_type(int value)
{
	m_attachbuffertype = value;
	return 1;
}

int grabimpl::use_as_slaveboard(int value)
{
	m_slaveboard = value;
	return 1;
}

int grabimpl::set_commportindex(int value)
{
	// Only index 0 is accepted; others answer 0, which is not one of the negative error codes.
	return value == 0 ? 1 : 0;
}

int grabimpl::set_cameratype(CAMERATYPE value)
{
	m_cameratype = value;
	return 1;
}

int grabimpl::get_cameratype()
{
	return m_cameratype;
}

int grabimpl::set_needdatamask(int value)
{
	m_needdatamask = value;
	return 1;
}

int grabimpl::set_embedded_linefooter(int value)
{
	m_embeddedlinefooter = value;
	return 1;
}

int grabimpl::get_embedded_linefooter(int &value)
{
	value = m_embeddedlinefooter;
	return 1;
}

int grabimpl::set_framepercycle(int value)
{
	m_framepercycle = value;
	return 1;
}

int grabimpl::set_initialize_buffer(uint32_t value)
{
	m_fillbyte = value;
	return 1;
}

int grabimpl::get_legacymodulesupport(int &value)
{
	value = m_legacymodulesupport;
	return 1;
}

int grabimpl::set_bitdepth_alignment(int value)
{
	// Accepts the one alignment it has and stores nothing.
	return value == 1 ? 1 : graberr::notsupport;
}

int grabimpl::support_triggersyncmode(int value)
{
	return value == 0 ? 1 : graberr::notsupport;
}

int grabimpl::set_triggersyncmode(int value)
{
	return value == 0 ? 1 : graberr::notsupport;
}

int grabimpl::get_triggersyncmode(int &value)
{
	value = 0;
	return 1;
}

int grabimpl::is_channel_master()
{
	return m_slavetype == 0 ? 1 : 0;
}

int grabimpl::get_slave_type()
{
	return m_slavetype;
}

int grabimpl::is_channel_free()
{
	return m_openstatus == 0 ? 1 : 0;
}

int grabimpl::is_used_as_selectormode()
{
	return m_selectormode ? 1 : 0;
}

int grabimpl::is_support_triggerperiod()
{
	return m_supporttriggerperiod;
}

int grabimpl::get_systemalive(int &value)
{
	return iidc_getsystemalive(value);
}

grabbase3 *grabimpl::get_slave_grabbase(int first, int /*second*/)
{
	// Types 2 and 4 give the slave whatever `first` is; types 1 and 8 give it only for a non-zero
	// `first`.
	switch (m_slavetype) {
	case 2:
	case 4:
		return m_slave;
	case 1:
	case 8:
		return first ? m_slave : nullptr;
	default:
		return nullptr;
	}
}

void grabimpl::install_genicamnode(grabgenicamnode *node)
{
	// The grabber owns the node. Installing the one already held must do nothing, or the delete
	// below would free the node being kept.
	if (node == m_genicam)
		return;
	delete m_genicam;
	m_genicam = node;
}

// The node sees only records that hold at least the common head of their
// kind; the message path refuses shorter blocks the same way.
int grabimpl::get_genicam_feature_attribute(GICAttrHdr *value)
{
	if (!m_genicam)
		return graberr::notsupport;
	if (!value || value->size < (int32_t)sizeof(GICAttrHdr))
		return graberr::badmessage;
	int r = m_genicam->get_attribute(value);
	return r >= 0 ? 1 : graberr::invalidparam;
}

int grabimpl::get_genicam_feature_value(GICParamHdr *value)
{
	if (!m_genicam)
		return graberr::notsupport;
	if (!value || value->size < (int32_t)sizeof(GICParamHdr))
		return graberr::badmessage;
	int r = m_genicam->get_value(value);
	// The node's own result codes are turned into graberr values here; codes without a match
	// become invalidparam.
	if (r >= 0)
		return 1;
	if (r == (int)0x80000001)
		return graberr::notsupport;
	if (r == (int)0x80000005)
		return graberr::cannotread;
	return graberr::invalidparam;
}

int grabimpl::set_genicam_feature_value(GICParamHdr *value)
{
	if (!m_genicam)
		return graberr::notsupport;
	if (!value || value->size < (int32_t)sizeof(GICParamHdr))
		return graberr::badmessage;
	int r = m_genicam->set_value(value);
	if (r >= 0)
		return 1;
	// Same mapping as for reading, except that the special case is a refused write.
	if (r == (int)0x80000001)
		return graberr::notsupport;
	if (r == (int)0x80000004)
		return graberr::cannotwrite;
	return graberr::invalidparam;
}

// Stream type

int grabimpl::set_streamtype(streamtype value)
{
	// Buffers already allocated keep their sizes; the new type counts from the next allocation or
	// attachment.
	m_streamtype.assign(value);
	return 1;
}

int grabimpl::get_streamtype(streamtype &value)
{
	value.assign(m_streamtype);
	return 1;
}

int grabimpl::get_grabout_streamtype(streamtype &value)
{
	// Output equals input here. store_area() asks this when it chooses the type that sizes a row.
	value.assign(m_streamtype);
	return 1;
}

int grabimpl::support_streamtype(streamtype /*value*/)
{
	return 1;
}

// Look-up tables

int grabimpl::set_lutparam(GRAB_LUTPARAM &value)
{
	m_lutlayout = value.flags & 0x70000000;
	// Switching off keeps the tables and the stored words, so they are still there at the next
	// switch-on.
	if (!(value.flags & (int32_t)0x80000000)) {
		m_lutenabled = 0;
		return 1;
	}
	if (!m_lut) {
		m_lut = new (std::nothrow) uint16_t[65536];
		if (!m_lut)
			return graberr::nomemory;
		memset(m_lut, 0, 65536 * sizeof(uint16_t));
	}

	const int32_t given[4] = { value.lo_in, value.hi_in, value.lo_out, value.hi_out };
	bool changed = false;
	for (int i = 0; i < 4; i++) {
		// Bits 0 to 3 mark which words are given: flags ending in 3 compare lo_in and hi_in only.
		// The ramp is rebuilt only if a marked word differs from the stored one.
		if ((value.flags & (1 << i)) && given[i] != m_lutwords[i]) {
			m_lutwords[i] = given[i];
			changed = true;
		}
	}
	if (changed) {
		// The caller's record sets the limits of a 65536-entry table: they are
		// clamped to the table so that no entry outside it is touched.
		auto clamp = [](int32_t v) { return v < 0 ? 0 : (v > 65535 ? 65535 : v); };
		int lo_in = clamp(value.lo_in);
		int hi_in = clamp(value.hi_in);
		int lo_out = clamp(value.lo_out);
		int hi_out = clamp(value.hi_out);
		for (int i = 0; i < lo_in; i++)
			m_lut[i] = (uint16_t)lo_out;
		if (hi_in >= lo_in) {
			// Both ranges count their end points. Input 0..1023 to output 0..255 gives 256 / 1024
			// = 0.25, so 512 becomes 128 and 1023 becomes 255. The entries below and above the
			// ramp are flat.
			double step = (double)(hi_out - lo_out + 1) / (hi_in - lo_in + 1);
			for (int i = 0; i <= hi_in - lo_in; i++) {
				int v = lo_out + (int)(step * i);
				m_lut[lo_in + i] = (uint16_t)(v < 0 ? 0 : (v > 65535 ? 65535 : v));
			}
		}
		for (int i = hi_in + 1; i < 65536; i++)
			m_lut[i] = (uint16_t)hi_out;
	}

	if (m_lutlayout) {
		if (!m_lut2) {
			m_lut2 = new (std::nothrow) uint16_t[65536];
			if (!m_lut2)
				return graberr::nomemory;
		}
		uint16_t *m = new (std::nothrow) uint16_t[65536];
		if (!m)
			return graberr::nomemory;
		// The loop overwrites m_lut while looking values up at other positions, so it has to read
		// from a copy.
		memcpy(m, m_lut, 65536 * sizeof(uint16_t));
		// Two 12-bit pixels packed in three bytes: each table gives one
		// pixel's output from the two bytes the copier reads.
		for (int i = 0; i < 65536; i++) {
			// For i = 0xABCD, L is 0xCD and H is 0xAB. Layout 0x40000000 looks up 0xBCD and 0xCAB,
			// layout 0x20000000 looks up 0xBCD and 0xABC, and the remaining ones look up 0xCDB and
			// 0xABC.
			int L = i & 0xFF;
			int H = (i >> 8) & 0xFF;
			if (m_lutlayout == 0x40000000) {
				m_lut[i] = m[(H & 0xF) * 256 + L];
				m_lut2[i] = m[(L >> 4) * 256 + H];
			} else if (m_lutlayout == 0x20000000) {
				m_lut[i] = m[(H & 0xF) * 256 + L];
				m_lut2[i] = m[H * 16 + (L >> 4)];
			} else {
				m_lut[i] = m[L * 16 + (H & 0xF)];
				m_lut2[i] = m[H * 16 + (L >> 4)];
			}
		}
		delete[] m;
	}
	// Set last, so a failed allocation above does not switch the look-up on.
	m_lutenabled = 1;
	return 1;
}

int grabimpl::initialize_lutRGB()
{
	for (uint16_t *&t : m_lutRGB) {
		// Tables already made keep their contents, so a repeated call resets nothing and after a
		// failure only fills in those still absent. A new table maps each value to itself.
		if (t)
			continue;
		t = new (std::nothrow) uint16_t[65536];
		if (!t)
			return graberr::nomemory;
		for (int i = 0; i < 65536; i++)
			t[i] = (uint16_t)i;
	}
	return 1;
}

int grabimpl::set_zigzaginfo(GRAB_ZIGZAGINFO &value)
{
	m_zigzagenable = value.enable;
	m_zigzagcount = value.count;
	m_zigzagstep = value.step;
	// The record has room for 8 segments, so no more are read; a negative count reads none.
	int n = value.count < 0 ? 0 : (value.count > 8 ? 8 : value.count);
	for (int i = 0; i < n; i++) {
		m_zigzag[i][0] = value.segment[i].offset;
		m_zigzag[i][1] = value.segment[i].width;
	}
	return 1;
}

int grabimpl::set_ingaas_correctioninfo(GRAB_INGAAS_CORRECTIONINFO &value)
{
	m_ingaaskind = value.kind;
	m_ingaascount = value.count;
	// Limited to the 32 columns kept here. A null column array is stored as zeros.
	int n = value.count > 32 ? 32 : value.count;
	for (int i = 0; i < n; i++) {
		m_ingaas[i][0] = value.columns ? value.columns[i] : 0;
		m_ingaas[i][1] = value.second ? value.second[i] : 0;
	}
	return 1;
}

// Copy processing settings go to the copy object.

int grabimpl::set_capture_copyprocess_filterinfo(double *coefficients, int second, int third)
{
	// The copy object comes from the allocbuffer() forms that take a target, so one of those must
	// be called first.
	if (!m_copyimage)
		return graberr::notready;
	// The record begins with its own size and a kind: 4 + 4 + 8 + 4 + 4 = 24 bytes with 8-byte
	// pointers. Changing a field means changing that size too.
	struct {
		int32_t size;
		int32_t kind;
		double *coefficients;
		int32_t second;
		int32_t third;
	} rec = { 24, 1, coefficients, second, third };
	return copyimage_procdata(&rec);
}

int grabimpl::set_capture_copyprocess_valueclip(int a0, int a1, int a2, int a3, int a4)
{
	if (!m_copyimage)
		return graberr::notready;
	// Same head as the filter record, with kind 2 and five values: 4 + 4 + 5 * 4 = 28 bytes.
	struct {
		int32_t size;
		int32_t kind;
		int32_t arg[5];
	} rec = { 28, 2, { a0, a1, a2, a3, a4 } };
	return copyimage_procdata(&rec);
}

// Identification

int grabimpl::getstring(int id, char *buffer, int bytes)
{
	const char *text;
	switch (id) {
	case GRABSTR_CAMERAID:
		text = m_cameraid;
		break;
	case GRABSTR_MODEL:
		text = m_model;
		if (!text[0])
			text = m_selectormode ? "(SELECTOR)" : "(DIRECT)";
		break;
	case GRABSTR_CAMERAVERSION:
		text = m_cameraversion;
		break;
	case GRABSTR_FGDEVICE_PROPERTIES:
		text = m_fgdeviceproperties;
		break;
	default:
		return -1;
	}
	// An empty text is answered like an unknown id, with -1, and the buffer is left untouched.
	if (!text[0])
		return -1;
	if (!buffer || bytes <= 0)
		return -1;
	int len = (int)strlen(text);
	// A long text is cut to leave room for the terminator: "(DIRECT)" into 5 bytes writes "(DIR"
	// and answers 4.
	if (len > bytes - 1)
		len = bytes - 1;
	memcpy(buffer, text, len);
	buffer[len] = 0;
	return len;
}

int grabimpl::get_grabspec(GRABSPEC *spec, int bytes)
{
	if (!spec || bytes <= 0)
		return 0;
	// A buffer larger than the record also gets a zero byte right behind it, at offset 56, so
	// `bytes` must be the true size. A smaller buffer gets only the first part of the record.
	if (bytes > (int)sizeof(GRABSPEC)) {
		memcpy(spec, &m_grabspec, sizeof(GRABSPEC));
		reinterpret_cast<uint8_t *>(spec)[sizeof(GRABSPEC)] = 0;
		return (int)sizeof(GRABSPEC);
	}
	memcpy(spec, &m_grabspec, bytes);
	return bytes;
}

int grabimpl::use_grabspec_as(GRABSPEC_INTERFACE value)
{
	// Only a master with a slave reacts, and only to the bits in 0x30000. Status 2 is non-zero, so
	// a slave built on this base no longer reports its channel as free.
	if (is_channel_master() && m_slave && (value & 0x30000))
		m_slave->set_openstatus(2);
	return 1;
}

int grabimpl::get_cameratype_from_registry(char * /*buffer*/, int /*bytes*/)
{
	return 0;
}
