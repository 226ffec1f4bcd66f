// Acquisition of a channel into the grabber's buffers: handing the buffers
// to the library, start and abort, the event dispatch on the library's
// event thread, taking and releasing captured buffers with their stamps,
// the missing-frame count, the restarts after FIFO overflows and CoaXPress
// errors, the locked memory ranges and the debug dumps.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "PHXAPI.h"
#include "grabphoenix_globals.h"
#include "myPHX.h"
#include "myPHX_names.h"
#include "phxclock.h"
#include "timestamp.h"

namespace {

uint64_t now()
{
	return phx_clock().tickcount64();
}

// The callers in this file hold api_mutex around this call, which keeps two threads from using the
// handle at once.
int32_t acquire(void *handle, uint32_t op, void *argument)
{
	return phxapi().acquire(handle, op, argument);
}

// The stream buffer the copy holds (nullptr: none); under buffer_mutex.
void hold_stream_buffer(var_myPHX &v, void *object)
{
	v.stream_buffer = object;
	// The release store pairs with the acquire loads in abandon_frame and giveback_streambuffer,
	// which read the flag without the lock.
	v.stream_held.store(object != nullptr ? 1 : 0, std::memory_order_release);
}

// Gives the stream buffer the copy holds back to the board and forgets its
// frame; under buffer_mutex and api_mutex.
void release_stream_buffer(var_myPHX &v)
{
	phxapi().streamread(v.phx_handle, (uint32_t)PHX_BUFFER_RELEASE, &v.stream_buffer);
	hold_stream_buffer(v, nullptr);
	v.stream_address = nullptr;
	v.stream_timestamps = nullptr;
}

} // namespace

// Buffers

int myPHX::set_userbuffer(void **addresses, int count, int bytes)
{
	if (!var || !addresses || count <= 0)
		return 0;
	var_myPHX &v = *var;
	delete[] v.user_buffers;
	// One entry more than the buffers: the table ends with a pair of null pointers, set after the
	// loop.
	v.user_buffers = new stImageBuff[(size_t)count + 1];
	for (int i = 0; i < count; i++) {
		v.user_buffers[i].pvAddress = addresses[i];
		// The context is the buffer's number counted from 1, the same counting
		// PHX_ACQ_BUFFER_START uses when a restart picks its buffer.
		v.user_buffers[i].pvContext = reinterpret_cast<void *>((intptr_t)(i + 1));
		if (v.keep_userlock)
			lock_usermemory(addresses[i], (uint64_t)bytes);
	}
	v.user_buffers[count].pvAddress = nullptr;
	v.user_buffers[count].pvContext = nullptr;

	// Several addresses may make up one image buffer, and the library is told the number of image
	// buffers: 12 addresses at 3 frames per buffer give 4.
	const int perbuffer = v.frames_per_buffer > 0 ? v.frames_per_buffer : 1;
	phx_parameterset(PHX_ACQ_NUM_IMAGES, (uint32_t)(count / perbuffer), 0);
	phx_parameterset(PHX_ACQ_BUFFER_START, 1, 0);
	int ok = phx_parameterset_ptr(PHX_DST_PTRS_VIRT, v.user_buffers, PHX_FORCE_REWRITE);
	if (ok) {
		// Only the switch of the pointer type is made under the cross-process lock; the table has
		// been handed over before it.
		g_globalmutex_bufaccess.lock();
		ok = phx_parameterset(PHX_DST_PTR_TYPE, PHX_DST_PTR_USER_VIRT, PHX_CACHE_FLUSH);
		g_globalmutex_bufaccess.unlock();
	}
	// Without its table the channel counts as having no user buffers, so get_userbuffer and
	// fill_userframe answer 0 after a failure.
	if (!ok) {
		delete[] v.user_buffers;
		v.user_buffers = nullptr;
		return 0;
	}
	v.buffer_count = count;
	v.buffer_bytes = bytes;
	// The first and last frame copies are made here only, so their folder has to be set before the
	// buffers are given.
	if (v.firstlast_folder[0]) {
		delete[] v.first_frame_copy;
		delete[] v.last_frame_copy;
		v.first_frame_copy = new uint8_t[(size_t)bytes]();
		v.last_frame_copy = new uint8_t[(size_t)bytes]();
	}
	return 1;
}

int myPHX::release_userbuffer()
{
	if (!var)
		return 0;
	phx_parameterset(PHX_ACQ_NUM_IMAGES, 1, 0);
	g_globalmutex_bufaccess.lock();
	const int r = phx_parameterset(PHX_DST_PTR_TYPE, PHX_DST_PTR_INTERNAL, PHX_CACHE_FLUSH);
	g_globalmutex_bufaccess.unlock();
	// The frames of the table are the grabber's or the caller's, freed or
	// given back once released: nothing may reach them through it. It goes
	// once the library has turned to its own buffers, as the library may
	// keep the table it was handed until then.
	delete[] var->user_buffers;
	var->user_buffers = nullptr;
	return r;
}

// Copies the first `n` addresses but returns the full buffer count, so a call with n = 0 and a
// non-null array asks for the count alone. Asking for more than there are returns 0.
int myPHX::get_userbuffer(void **addresses, int n)
{
	if (!var || !var->user_buffers || !addresses || n > var->buffer_count)
		return 0;
	for (int i = 0; i < n; i++)
		addresses[i] = var->user_buffers[i].pvAddress;
	return var->buffer_count;
}

int myPHX::get_allocated_framecount() const
{
	if (!var)
		return 0;
	return var->buffer_count / (var->frames_per_buffer > 0 ? var->frames_per_buffer : 1);
}

int myPHX::fill_userframe(int index, int bytes, int value)
{
	if (!var || !var->user_buffers || var->buffer_count <= 0 || bytes <= 0)
		return 0;
	var_myPHX &v = *var;
	const int per = v.frames_per_buffer > 0 ? v.frames_per_buffer : 1;
	if (per < 2) {
		// The double remainder keeps the index in range for negative values too: with 4 buffers,
		// -1 becomes 3 and 5 becomes 1.
		const int i = ((index % v.buffer_count) + v.buffer_count) % v.buffer_count;
		memset(v.user_buffers[i].pvAddress, value & 0xFF, (size_t)(bytes < v.buffer_bytes ? bytes : v.buffer_bytes));
		return 1;
	}
	// With several frames per buffer, `index` counts image buffers: index 2 at 3 frames each fills
	// entries 6, 7 and 8, wrapped at the count, each with a third of the bytes.
	const int piece = bytes / per;
	for (int k = 0; k < per; k++) {
		const int i = (((index * per + k) % v.buffer_count) + v.buffer_count) % v.buffer_count;
		memset(v.user_buffers[i].pvAddress, value & 0xFF, (size_t)(piece < v.buffer_bytes ? piece : v.buffer_bytes));
	}
	return 1;
}

int myPHX::lock_usermemory(void *address, uint64_t size)
{
	if (!var || !var->phx_handle)
		return 0;
	// With locking switched off the call reports success, so callers go on as if the range were
	// locked.
	if (var->userlock_disabled)
		return 1;
	return var->userlocks.lock(var->phx_handle, address, size);
}

int myPHX::unlock_usermemory(void *address, uint64_t size)
{
	if (!var || !var->phx_handle)
		return 0;
	if (var->userlock_disabled)
		return 1;
	return var->userlocks.unlock(var->phx_handle, address, size);
}

// Start and abort

int myPHX::on_start_capture(myPHXcallback *callback, int frames)
{
	if (!var || !var->phx_handle)
		return 0;
	var_myPHX &v = *var;
	// The library's current table description is read first, so that only the data pointer is
	// replaced. A null table is written before the real one, and with lut_on clear the null table
	// is the last word.
	if (v.lut_given) {
		stLutInfo lut;
		memset(&lut, 0, sizeof(lut));
		phx_parameterget(PHX_LUT_INFO, &lut);
		phxname pn;
		auto write_lut = [&](uint16_t *table) {
			lut.pwLutData = table;
			v.api_mutex.lock();
			phxlog("// PHX_IN(\tParameterSet,\t(%s,\t%s%s,\t&lutinfo\t));\r\n", v.identifier, etParam2text(PHX_LUT_INFO, pn), "");
			const int32_t st = phxapi().parameterset(v.phx_handle, PHX_LUT_INFO, &lut);
			// This write does not pass through phx_parameterset, so it is counted by hand:
			// acquire_timestamp_get relies on the count to notice that the rows may have changed.
			v.param_writes.fetch_add(1);
			char tail[32] = "";
			if (st != 0)
				snprintf(tail, sizeof(tail), "\t// ret=%d", st);
			phxlog("PHX_OUT(\tParameterSet,\t(%s,\t%s%s,\t&lutinfo\t));%s\r\n", v.identifier,
			       etParam2text(PHX_LUT_INFO, pn), "", tail);
			v.api_mutex.unlock();
		};
		write_lut(nullptr);
		if (v.lut_on)
			write_lut(v.lut_table);
	}
	const int allocated = get_allocated_framecount();
	if (v.user_buffers)
		phx_parameterset(PHX_ACQ_BUFFER_START, 1, 0);
	else
		phx_parameterset(PHX_ACQ_NUM_IMAGES, (uint32_t)allocated, 0);
	// A run is endless when asked for (negative) or when it needs more frames than there are: with
	// 4 allocated, 4 is a finite run, while 5 and -1 are endless.
	const bool endless = frames < 0 || frames > allocated;
	// Blocking needs all four conditions, so line scan and finite runs never block. The mode is
	// kept as 1 or 2, and abandon_frame takes a frame from the board only for 1.
	const bool blocking = !v.ignore_acqblocking && v.blocking_allowed && v.areascan && endless;
	v.blocking_mode = blocking ? 1 : 2;
	if (!phx_parameterset(PHX_ACQ_BLOCKING, blocking ? PHX_ENABLE : PHX_DISABLE, 0))
		return 0;
	if (!phx_parameterset(PHX_ACQ_CONTINUOUS, endless ? PHX_ENABLE : PHX_DISABLE, PHX_CACHE_FLUSH))
		return 0;
	v.continuous = endless ? 1 : 0;
	// The callback and the flag are set before PHX_START because events can arrive on the
	// library's thread before that call returns; with the flag clear their frames would be
	// abandoned.
	v.callback = callback;
	v.capturing = 1;
	trigger_on_start();
	v.framestart_count = 0;
	v.frameend_count = 0;
	v.bufferready_count = 0;
	v.missingframe_trouble = 0;
	if (v.cfg_dump_folder[0]) {
		v.cfg_dump_tick = (int32_t)phx_clock().tickcount();
		char file[600];
		// The folder is put straight before the name, so it has to end with a separator. A tick of
		// 4660 gives a name starting with 00001234.
		snprintf(file, sizeof(file), "%s%08X(%s).pcf", v.cfg_dump_folder, (uint32_t)v.cfg_dump_tick, v.identifier);
		phxlog("PHX(\tCameraConfigSave,\t(%s,\t\"%s\",\t(etCamConfigSave)0x%08X\t));\r\n", v.identifier, file,
		       (uint32_t)PHX_SAVE_ALL);
		phxapi().cameraconfigsave(v.phx_handle, file, PHX_SAVE_ALL);
	}
	// The library hands this pointer back as the context of entry_eventcallback, which ignores
	// events without one; it has to be set before the start.
	phx_parameterset_ptr(PHX_EVENT_CONTEXT, this, 0);
	if (v.datarate_test == 1)
		phx_parameterset(PHX_DATARATE_TEST, 1, 0);
	if (stamps) {
		// Stamp numbering and the base stamp begin anew with each capture.
		v.timestamp_index = 0;
		stamps->set_base_stamp();
	}
	v.api_mutex.lock();
	const int32_t st = acquire(v.phx_handle, (uint32_t)PHX_START, reinterpret_cast<void *>(&entry_eventcallback));
	v.api_mutex.unlock();
	if (st != 0) {
		// Nothing runs: no events will come.
		v.capturing = 0;
		return 0;
	}
	v.busy_state = 1;
	return 1;
}

int myPHX::on_abort_capture()
{
	if (!var || !var->phx_handle)
		return 0;
	var_myPHX &v = *var;
	if (v.interfacetrigger_on)
		trigger_on_abort();
	// Normally the flag falls before the lock is taken, so an error restart under way on the event
	// thread does not start the board again. With captflag_control it falls only after the board
	// was told to stop, and frames ready until then still reach the callback.
	if (!v.captflag_control)
		v.capturing = 0;
	// Held through the whole wait for idle, so no copy can take a buffer while the board is
	// stopping.
	v.buffer_mutex.lock();
	v.api_mutex.lock();
	acquire(v.phx_handle, (uint32_t)PHX_ABORT, nullptr);
	acquire(v.phx_handle, (uint32_t)PHX_STOP, nullptr);
	v.api_mutex.unlock();
	v.busy_state = 2;
	if (v.captflag_control)
		v.capturing = 0;
	phxclock &clock = phx_clock();
	const uint64_t start = clock.tickcount64();
	for (;;) {
		uint32_t status = 0;
		if (phx_parameterget(PHX_STATUS, &status) && status == (uint32_t)PHX_STATUS_IDLE) {
			v.busy_state = 0;
			break;
		}
		// The status is polled every 100 ms; after a second the abort is sent once more and the
		// wait ends. busy_state then stays 2, and is_busy goes on asking the library.
		if (clock.tickcount64() - start >= 1000) {
			v.api_mutex.lock();
			acquire(v.phx_handle, (uint32_t)PHX_ABORT, nullptr);
			acquire(v.phx_handle, (uint32_t)PHX_STOP, nullptr);
			v.api_mutex.unlock();
			break;
		}
		clock.sleep(100);
	}
	if (phxlog_on())
		is_happen_crcerror();
	v.buffer_mutex.unlock();
	trigger_after_abort();
	return 1;
}

int myPHX::is_busy()
{
	if (!var)
		return 0;
	switch (var->busy_state.load()) {
	case 0:
		return 0;
	case 1:
		return 1;
	// State 2 means aborted but not yet seen idle: the library is asked at each call until it
	// reports idle, and the answer 0 is then remembered.
	default: {
		uint32_t status = 0;
		if (phx_parameterget(PHX_STATUS, &status) && status == (uint32_t)PHX_STATUS_IDLE) {
			var->busy_state = 0;
			return 0;
		}
		return 1;
	}
	}
}

int myPHX::on_suspend_capture()
{
	if (!var)
		return 0;
	var->capture_suspended = 1;
	if (var->trigger_syncmode == 1)
		phx_parameterset(PHX_CHAN_SYNC_MODE, PHX_CHAN_SYNC_NONE, 0);
	return 1;
}

int myPHX::on_resume_capture()
{
	if (!var)
		return 0;
	const int n = get_allocated_framecount();
	// One frame is abandoned for each allocated one before the flag is cleared, so frames captured
	// during the suspension are not handed on as new ones.
	for (int i = 0; i < n; i++)
		abandon_frame();
	var->capture_suspended = 0;
	if (var->trigger_syncmode == 1)
		phx_parameterset(PHX_CHAN_SYNC_MODE, PHX_CHAN_SYNC_ACQEXPTRIG, 0);
	return 1;
}

int myPHX::on_stop_to_recover()
{
	if (!var || !var->phx_handle)
		return 0;
	var->api_mutex.lock();
	acquire(var->phx_handle, (uint32_t)PHX_ABORT, nullptr);
	acquire(var->phx_handle, (uint32_t)PHX_STOP, nullptr);
	var->api_mutex.unlock();
	// `capturing` and the counters stay as they are: on_restart_to_recover needs bufferready_count
	// to find where to go on.
	var->stopped_to_recover = 1;
	return 1;
}

int myPHX::on_restart_to_recover()
{
	if (!var || !var->phx_handle)
		return 0;
	var_myPHX &v = *var;
	const int allocated = get_allocated_framecount();
	// Goes on with the buffer after the last one filled, counted from 1: 10 buffers ready with 4
	// allocated gives 10 % 4 + 1 = 3. With nothing allocated it is 1, which also avoids dividing
	// by zero.
	const uint32_t first = allocated > 0 ? (uint32_t)(v.bufferready_count % allocated) + 1 : 1;
	phx_parameterset(PHX_ACQ_BUFFER_START, first, PHX_CACHE_FLUSH);
	v.buffer_mutex.lock();
	v.api_mutex.lock();
	acquire(v.phx_handle, (uint32_t)PHX_START, reinterpret_cast<void *>(&entry_eventcallback));
	v.api_mutex.unlock();
	v.buffer_mutex.unlock();
	v.stopped_to_recover = 0;
	return 1;
}

int myPHX::abandon_frame()
{
	if (!var || !var->phx_handle)
		return 0;
	var_myPHX &v = *var;
	// A board that does not block keeps no frame for the application, and
	// with no stream buffer held there is nothing to give back. The copy
	// confirms every frame through here: that case takes no lock.
	if (v.blocking_mode.load() != 1 && !v.stream_held.load(std::memory_order_acquire))
		return 1;
	// The event thread gives frames back while a copy may hold a buffer:
	// the buffer state is touched under the buffer lock only.
	v.buffer_mutex.lock();
	v.api_mutex.lock();
	// The state is tested again under the locks, since the flag read above may be out of date. A
	// held stream buffer goes back first; otherwise a blocking board's next frame is taken into a
	// scratch entry and released unread.
	if (v.stream_buffer) {
		release_stream_buffer(v);
	} else if (v.blocking_mode == 1) {
		stImageBuff scratch = { nullptr, nullptr };
		acquire(v.phx_handle, v.buffer_get_op, &scratch);
		acquire(v.phx_handle, (uint32_t)PHX_BUFFER_RELEASE, nullptr);
	}
	v.api_mutex.unlock();
	v.buffer_mutex.unlock();
	return 1;
}

int myPHX::giveback_streambuffer()
{
	if (!var || !var->phx_handle)
		return 0;
	var_myPHX &v = *var;
	// Unlike abandon_frame, a blocking board loses no frame here: without a held stream buffer
	// nothing is done.
	if (!v.stream_held.load(std::memory_order_acquire))
		return 1;
	v.buffer_mutex.lock();
	v.api_mutex.lock();
	if (v.stream_buffer)
		release_stream_buffer(v);
	v.api_mutex.unlock();
	v.buffer_mutex.unlock();
	return 1;
}

// Taking captured buffers

void *myPHX::acquire_buffer_get()
{
	if (!var || !var->phx_handle)
		return nullptr;
	var_myPHX &v = *var;
	// On success this lock stays held when the function returns, and acquire_buffer_release
	// unlocks it. Each non-null result therefore needs exactly one release.
	v.buffer_mutex.lock();
	stImageBuff got = { nullptr, nullptr };
	v.api_mutex.lock();
	const int32_t st = acquire(v.phx_handle, v.buffer_get_op, &got);
	v.api_mutex.unlock();
	v.acquired_buffer = st == 0 ? got.pvAddress : nullptr;
	// Without a buffer the caller has nothing to give back: the lock is
	// not kept.
	if (!v.acquired_buffer)
		v.buffer_mutex.unlock();
	return v.acquired_buffer;
}

void *myPHX::streamread_buffer_get()
{
	if (!var || !var->phx_handle)
		return nullptr;
	var_myPHX &v = *var;
	v.buffer_mutex.lock();
	if (v.global_buffer_lock)
		g_globalmutex_bufaccess.lock();
	v.api_mutex.lock();
	void *object = nullptr;
	const int32_t st = phxapi().streamread(v.phx_handle, (uint32_t)PHX_BUFFER_OBJECT_GET, &object);
	v.api_mutex.unlock();
	if (v.global_buffer_lock)
		g_globalmutex_bufaccess.unlock();
	// Any failure leaves no stream buffer held, so the address is asked for only when there is an
	// object to ask about.
	hold_stream_buffer(v, st == 0 ? object : nullptr);
	v.stream_timestamps = nullptr;
	void *address = nullptr;
	if (v.stream_buffer)
		phx_buffer_parameterget(PHX_BUFFER_VIRTUAL_ADDR, &address);
	// The object can still be held here when only its address was refused; abandon_frame or
	// giveback_streambuffer then gives it back.
	if (!address) {
		v.buffer_mutex.unlock();
		return nullptr;
	}
	v.stream_address = address;
	return address;
}

// Call only after a get that returned a buffer: it unlocks the buffer_mutex that get left locked.
// Boards with timestamp support return the stream object, the others the plain buffer.
void myPHX::acquire_buffer_release()
{
	if (!var || !var->phx_handle)
		return;
	var_myPHX &v = *var;
	v.api_mutex.lock();
	if (v.timestamp_support) {
		release_stream_buffer(v);
	} else {
		acquire(v.phx_handle, (uint32_t)PHX_BUFFER_RELEASE, nullptr);
	}
	v.api_mutex.unlock();
	v.buffer_mutex.unlock();
}

int myPHX::acquire_timestamp_get(int line, ZELO_TIMESTAMP &stamp)
{
	if (!var || !var->phx_handle || !stamps)
		return 0;
	var_myPHX &v = *var;
	// An object taken here stays held after the return, so further lines are read from the same
	// frame until it is given back.
	if (!v.stream_buffer) {
		v.api_mutex.lock();
		void *object = nullptr;
		const int32_t st = phxapi().streamread(v.phx_handle, (uint32_t)PHX_BUFFER_OBJECT_GET, &object);
		v.api_mutex.unlock();
		if (st != 0 || !object)
			return 0;
		hold_stream_buffer(v, object);
		v.stream_timestamps = nullptr;
	}
	// The array's address is asked for once per stream buffer; taking or releasing one clears it.
	if (!v.stream_timestamps) {
		uint64_t *array = nullptr;
		if (!phx_buffer_parameterget(PHX_BUFFER_TIMESTAMP_ADDR, &array) || !array)
			return 0;
		v.stream_timestamps = array;
	}
	// The library's array has one stamp per destination line. The rows
	// change only with a parameter write: read once after each.
	const uint32_t writes = v.param_writes.load();
	uint64_t known = v.dst_rows_read.load();
	// The upper half is the write count at the time of reading: 5 writes and 1024 rows are kept as
	// 0x0000000500000400. The count was loaded before the rows are read, so a write in between
	// leaves an old count stored and the next call reads again.
	if ((uint32_t)(known >> 32) != writes) {
		uint32_t got = 0;
		phxapi().parameterget(v.phx_handle, PHX_BUF_DST_YLENGTH, &got);
		known = (uint64_t)writes << 32 | got;
		v.dst_rows_read.store(known);
	}
	const uint32_t rows = (uint32_t)known;
	if (line < 0 || (rows && (uint32_t)line >= rows))
		return 0;
	stamps->set_timestamp_grabphnx(v.stream_timestamps[line]);
	unsigned sec = 0;
	int usec = 0;
	stamps->get_stamp(v.timestamp_index, sec, usec);
	stamp.sec = sec;
	stamp.microsec = usec;
	// Advances only when a stamp was delivered, so refused lines leave no gap in the numbering.
	v.timestamp_index++;
	return 1;
}

int myPHX::confirm_timestamp_get(int line, ZELO_TIMESTAMP &stamp)
{
	if (!var)
		return 0;
	var->buffer_mutex.lock();
	// A stream buffer taken by this call outlives the lock; giveback_streambuffer or abandon_frame
	// releases it later.
	const int r = acquire_timestamp_get(line, stamp);
	var->buffer_mutex.unlock();
	return r;
}

int myPHX::check_missingframe_trouble()
{
	if (!var || !var->missingframe_check)
		return 0;
	var_myPHX &v = *var;
	const int32_t starts = v.framestart_count;
	// The three counts agree only when each started frame has also ended and become ready: 10
	// starts, 10 ends and 9 ready is trouble. The mark is not cleared by a later match here, but
	// by the next start.
	if (starts != v.frameend_count || starts != v.bufferready_count) {
		v.missingframe_trouble = 1;
		return 1;
	}
	return 0;
}

int myPHX::get_missingframe_trouble() const
{
	return var ? var->missingframe_trouble.load() : 0;
}

int myPHX::is_required_delayed_idle() const
{
	return var && !var->continuous ? 1 : 0;
}

int myPHX::get_first_line() const
{
	return var ? var->first_line : 0;
}

void myPHX::set_ignoreframeevent(int flag)
{
	if (var)
		var->ignore_frameevent = flag;
}

int myPHX::is_ignore_frameevent() const
{
	return var ? var->ignore_frameevent : 0;
}

void myPHX::set_ignoreacqblocking(int flag)
{
	if (var)
		var->ignore_acqblocking = flag;
}

void myPHX::set_disable_capture_mutexlock(int flag)
{
	if (var)
		var->disable_capture_mutexlock = flag;
}

void myPHX::keep_userlock(int flag)
{
	if (var)
		var->keep_userlock = flag;
}

void myPHX::debug_userlock_disable()
{
	if (var)
		var->userlock_disabled = 1;
}

void myPHX::enable_datarate_test(int flag)
{
	if (!var)
		return;
	if (flag) {
		static std::atomic<int> told{ 0 };
		// The exchange lets only the first caller in the process print, whichever channel it is
		// for.
		if (!told.exchange(1))
			printf("Enabled Data rate test! @ GRABPHOENIX:DEBUG\n");
		var->datarate_test = 1;
	} else {
		// 2 records an explicit off, distinct from the 0 of a channel never told; a start enables
		// the test only for 1.
		var->datarate_test = 2;
	}
}

int myPHX::get_datarate_test() const
{
	return var ? var->datarate_test : 0;
}

void myPHX::set_folder_for_debug_phxcfg(const char *folder)
{
	// A null folder becomes an empty text, which switches the dump off; a longer path is cut to
	// fit.
	if (var)
		snprintf(var->cfg_dump_folder, sizeof(var->cfg_dump_folder), "%s", folder ? folder : "");
}

void myPHX::set_folder_for_debug_phximg(const char *folder)
{
	if (var)
		snprintf(var->img_dump_folder, sizeof(var->img_dump_folder), "%s", folder ? folder : "");
}

void myPHX::set_folder_for_debug_phximgfirstlastBuffCache(const char *folder)
{
	if (var)
		snprintf(var->firstlast_folder, sizeof(var->firstlast_folder), "%s", folder ? folder : "");
}

// Events

void myPHX::entry_eventcallback(void *, uint32_t events, void *context)
{
	if (context)
		static_cast<myPHX *>(context)->on_event_callback(events);
}

// One call may carry several events, so each bit is tested on its own. Starts and ends are counted
// before a ready buffer is passed on, and the callback finds the counts up to date.
void myPHX::on_event_callback(uint32_t events)
{
	if (!var)
		return;
	var_myPHX &v = *var;
	phxlog("PHX_CALLBACK_IN(\t\t(%s,\t0x%08X\t));\r\n", v.identifier, events);
	// Read once, so that all events of this call go to the same callback object.
	myPHXcallback *cb = v.callback;
	if (events & PHX_INTRPT_FRAME_START) {
		v.last_event_tick = now();
		v.framestart_count++;
		if (cb)
			cb->on_interrupt_framestart();
	}
	if (events & PHX_INTRPT_FRAME_END) {
		v.last_event_tick = now();
		v.frameend_count++;
	}
	if (events & PHX_INTRPT_FIFO_OVERFLOW) {
		if (cb)
			cb->on_interrupt_fifooverflow();
		// The callback hears of the error in any case, but the board is restarted only while a
		// capture is wanted.
		if (v.capturing)
			restart_after_error(0);
	}
	if (events & PHX_INTRPT_TIMEOUT) {
		if (cb)
			cb->on_interrupt_timeout();
	}
	if (events & PHX_INTRPT_CXP_ERROR) {
		if (cb)
			cb->on_interrupt_cxperror();
		if (v.capturing)
			restart_after_error(1);
	}
	if (events & PHX_INTRPT_BUFFER_READY) {
		v.last_event_tick = now();
		const int32_t ready = ++v.bufferready_count;
		if (v.firstlast_folder[0] && v.user_buffers && v.buffer_bytes > 0) {
			// Ready buffers are counted from 1: the first is entry 0, and with 8 buffers the
			// eighth is entry 7. Later rounds match neither count, so the copies keep the first
			// round.
			if (ready == 1 && v.first_frame_copy)
				memcpy(v.first_frame_copy, v.user_buffers[0].pvAddress, (size_t)v.buffer_bytes);
			if (ready == v.buffer_count && v.last_frame_copy)
				memcpy(v.last_frame_copy, v.user_buffers[v.buffer_count - 1].pvAddress, (size_t)v.buffer_bytes);
		}
		// A frame nobody will fetch is given back at once, as a blocking board would otherwise
		// keep it for the application.
		if (v.capture_suspended || !v.capturing)
			abandon_frame();
		else if (cb)
			cb->on_interrupt_bufferready();
	}
	phxlog("PHX_CALLBACK_OUT(\t\t(%s,\t0x%08X\t));\r\n", v.identifier, events);
}

void myPHX::restart_after_error(int cxperror)
{
	var_myPHX &v = *var;
	// Held from the abort to the new start, so that no copy takes a buffer while the board is
	// stopped and its starting buffer is set.
	v.buffer_mutex.lock();
	v.api_mutex.lock();
	acquire(v.phx_handle, (uint32_t)PHX_ABORT, nullptr);
	acquire(v.phx_handle, (uint32_t)PHX_STOP, nullptr);
	v.api_mutex.unlock();
	if (is_interface_coax()) {
		const uint32_t one = 1;
		// The camera is told to stop as well. If that write fails after a CoaXPress error, the
		// connection is reset and the stop tried once more; after an overflow the failure is let
		// pass.
		if (write_coaxreg_value(v.acqstop_address, &one, 4, -2) != 0 && cxperror) {
			reset_connectionconfig();
			write_coaxreg_value(v.acqstop_address, &one, 4, -2);
		}
	}
	// A line-scan overflow waits before the board starts again, whatever
	// the interface.
	if (!cxperror && !v.areascan)
		phx_clock().sleep(190);
	const int allocated = get_allocated_framecount();
	const uint32_t first = allocated > 0 ? (uint32_t)(v.bufferready_count % allocated) + 1 : 1;
	phx_parameterset(PHX_ACQ_BUFFER_START, first, PHX_CACHE_FLUSH);
	// Tested again under the lock: an abort may have cleared the flag since the event was checked,
	// and the board must then stay stopped.
	if (v.capturing) {
		v.api_mutex.lock();
		acquire(v.phx_handle, (uint32_t)PHX_START, reinterpret_cast<void *>(&entry_eventcallback));
		v.api_mutex.unlock();
	}
	v.buffer_mutex.unlock();
	// The camera starts only after the board does, so the board is already running when the first
	// data arrives.
	if (is_interface_coax() && v.capturing) {
		const uint32_t one = 1;
		write_coaxreg_value(v.acqstart_address, &one, 4, -2);
	}
}

// Debug image file

int myPHX::store_phximg(const char *path, int bytes, int value, void **buffers, int count)
{
	if (!path || bytes < 0 || count < 0 || (count > 0 && !buffers))
		return 0;
	FILE *f = fopen(path, "r+b");
	if (!f)
		return 0;
	uint8_t header[32];
	memset(header, 0, sizeof(header));
	// Fields are stored low byte first whatever the machine's own order: 256 becomes the bytes 0
	// and 1.
	auto put16 = [&](int at, uint32_t x) {
		header[at] = (uint8_t)x;
		header[at + 1] = (uint8_t)(x >> 8);
	};
	auto put32 = [&](int at, uint32_t x) {
		put16(at, x & 0xFFFF);
		put16(at + 2, x >> 16);
	};
	// Four bytes are copied, the three letters and the literal's closing zero.
	memcpy(header, "BIN", 4);
	put16(4, 1);
	put16(6, 8);
	put32(8, 28);
	put16(12, 256);
	put16(14, (uint32_t)count);
	put32(16, (uint32_t)value);
	put32(20, (uint32_t)bytes);
	put32(24, 32);
	put32(28, 0);
	bool ok = fwrite(header, 1, sizeof(header), f) == sizeof(header);
	// The first null buffer or short write ends the loop, and the file is then removed below
	// instead of being left half written.
	for (int i = 0; ok && i < count; i++)
		ok = buffers[i] && fwrite(buffers[i], 1, (size_t)bytes, f) == (size_t)bytes;
	// The buffered tail reaches the file only at close, which can fail too.
	ok = fclose(f) == 0 && ok;
	if (!ok)
		unlink(path);
	return ok ? 1 : 0;
}
