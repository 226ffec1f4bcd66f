/*
 * The grabber of libgrabsim.so: the default grabber with a simulated
 * capture thread, a serial camera (camsim) and, when its settings name a
 * camera description, an IIDC2 camera (iidc2sim) behind its register
 * access. libgrabsim.so creates one per configured grabber; unit tests
 * create it in process over a registry file of their own, so both run the
 * same implementation.
 *
 * Keys (one "key value" per line; values are single words in which %XX
 * stands for the byte XX, so "%20" is a blank and "%0D" a carriage return).
 * Every key may be given per grabber as "grabber<n>.<key>" (n from 0), which
 * wins over the plain key:
 *
 *   grabsim.count        number of grabbers (default 1, at most 16)
 *   grabsim.modulelog    file that receives the module's own ends, one
 *                        line each: "uninitialise", "surprise termination"
 *                        (the camera module's messages) and "unloaded"
 *                        (the library's static objects going)
 *   camera.type          camera type the grabber reports (default 0: the
 *                        camera module asks the serial line; 18 USB3
 *                        Vision, 16 CoaXPress)
 *   camera.id            identification text of string 0x04000102 (default
 *                        "COM1")
 *   camera.model         model text of string 0x04000104 (what discovery
 *                        classifies) and the model the serial camera
 *                        reports to "?CAI T" (default empty)
 *   camera.version       version text of string 0x04000105
 *   grabber.name         name of the grabber, string 0x04000001 (default
 *                        none: the string is not answered)
 *   camera.bus, camera.busdetail, camera.busmanufacturer, camera.vendor,
 *   camera.driverversion the identification texts 0x04000101, 0x04000109,
 *                        0x0400010B, 0x04000103, 0x04000106 (default none)
 *   camera.subkey        the grabber's sub-registry key, string 0x04000002
 *                        (default none)
 *   camera.alive         answer of get_systemalive: 1 offline, 2 online
 *                        (default), 3 error; 0 the grabber cannot tell
 *                        (answers "Failed to read from the camera!")
 *   iidc2.camera         IIDC2 camera description file (tests/sim/iidc2/
 *                        cameras/), a relative path taken from the folder
 *                        of this settings file; without it the grabber has
 *                        no register space; the camera's trigger
 *                        setting paces the frames: one per software
 *                        trigger it took (its SOFTWARE TRIGGER register,
 *                        or a firetrigger of the grabber while its
 *                        TRIGGER SOURCE is the link's, 125), all after a
 *                        software START,
 *                        one per MASTER PULSE INTERVAL while MASTER PULSE
 *                        CONTROL is on, none on an external trigger
 *   iidc2.translog       file that receives the IIDC2 transfer log, one
 *                        line per transfer
 *   ssw.words            the camera's setting words as its registers show
 *                        them (sswregs.h): "aaaa:vvvv,..." in hex; with it
 *                        the register access at the setting and original
 *                        model windows reaches these words
 *   ssw.state            file that keeps the words once changed (a path
 *                        from the settings' folder, or absolute)
 *   ssw.unlock           the word register 0 takes to allow writes (none:
 *                        no write is taken)
 *   ssw.readonly         words whose writes the camera refuses ("aaaa,...")
 *   ssw.originalmodel    the original model text of the camera's registers
 *   ssw.originalmodel.fill  a character that fills that text's 256 bytes to
 *                        their end (no terminator; default zeros)
 *   ssw.window           "firebird": the words and the text answer at the
 *                        FireBird board's windows instead
 *   eeprom.words         the serial camera's EEPROM words (eepromcam.h,
 *                        "aaaa:vvvv,..." in hex): with it the EEPROM
 *                        commands are answered before the camera's others
 *   eeprom.state         file that keeps them once changed
 *   eeprom.open, eeprom.openreply, eeprom.enable, eeprom.close  the
 *                        adjust-mode commands and the reply that opens it
 *   eeprom.readonly      words whose writes the camera ignores ("aaaa,...")
 *   eeprom.readreply     raw answers to reads of words ("aaaa=text,...")
 *   genicam.camera       GenICam camera description file (tests/sim/genicam/
 *                        cameras/), a relative path taken from the folder of
 *                        this settings file: the grabber answers the GenICam
 *                        feature operations through the simulated camera's
 *                        node and its block transfers reach that camera's
 *                        memory (grabsim_genicam.cpp); set grabspec.0 to
 *                        16777216 for the interface-engine flag
 *   grabspec.<w>         grab spec word w (0..13)
 *   coax.packeddata      answer of is_support_packeddata, a code as its
 *                        32-bit word ("0x80001002"; default: not supported)
 *   coax.missorder.notify, coax.missorder.restart  answers of
 *                        is_support_notify_coaxmissorder and
 *                        is_support_recover_coaxmissorder_by_restart
 *                        (default 0)
 *   coax.firmwareupdate  answer of is_necessary_firmwareupdate (default 0)
 *   coax.crcerror        k > 0: the link reports one CRC error with frame k
 *                        (1-based)
 *   coax.log             file that receives the recovery and link calls
 *                        (stop_to_recover, restart_to_recover,
 *                        set_protectiontime_for_recovery <ms>,
 *                        set_ignore_cxp_acktimeout <ms>) and the triggers
 *                        fired through the grabber (firetrigger <n>, n
 *                        counting from 1), a line each; with it the
 *                        recovery calls answer 1 (grabsim_coax.cpp); the
 *                        grabber fires with or without it
 *   trigger.log          file that receives the trigger calls a view makes
 *                        (firetrigger <v>, triggerperiod <s>,
 *                        triggerinterval <s>, interfacetrigger <k>,
 *                        triggerpolarity <p>), a line each; the grabber
 *                        takes them all (grabsim_trigger.cpp), and its
 *                        trigger period and interval read back as set
 *   callback.support     the callback-support byte (default 1): bit 0 the
 *                        answer of get_support_callback, bit 1 set adds 2
 *                        by the camera type, as the Camera Link and
 *                        CoaXPress grabber decides it (3: a camera type 0
 *                        or 16 answers 3)
 *   callback.refresh     1: get_support_callback also announces the
 *                        refreshing and resumed notices (0x30000), as the
 *                        USB IIDC grabber does with refresh notifications
 *                        (default 0)
 *   delayed.idle         answer of is_required_delayed_idle (default 0)
 *   frame.width          default frame width (default 64)
 *   frame.height         default frame height (default 8)
 *   frame.streamtype     stream type word set at construction (default 16)
 *   frame.period         milliseconds between frames (default 5; 0 as fast
 *                        as memory allows), kept to the capture start's
 *                        grid: a frame delayed more than a period restarts
 *                        the grid instead of being caught up
 *   frame.followtrigger  1: once the view has set a trigger interval (a
 *                        TAVO view sets its INTERNAL FRAME INTERVAL there
 *                        while its trigger source is internal), frames
 *                        come that many seconds apart instead, a new one
 *                        taking over at the next frame (default 0)
 *   memory.log           1: the simulated cameras keep every transfer and
 *                        text they receive for the test to read back (the
 *                        default of grabbers made in a test; libgrabsim.so
 *                        makes them with 0 unless grabsim.memorylog is 1)
 *   frame.vvalid         1: each frame is framed by the camera's V-valid
 *                        begin and end events (default 0: none); the
 *                        begin is the frame-start (exposure end) report
 *                        that callback support 0x2 announces, so the
 *                        capture start refuses a set-up without it. A
 *                        line-scan stream (readout group 4 or 5 of the
 *                        stream type the view sets) has the ends alone,
 *                        as a Camera Link grabber takes it without
 *                        frame-valid events
 *   capture.stopwait     0: a stop of the capture and the release of its
 *                        buffers from another thread wait for the frame
 *                        being written, not for the report of one under way
 *                        (as a board library whose event thread may still
 *                        be in the view's callback when they return); the
 *                        thread makes no frame after that report and is
 *                        joined by the next start, the close or the
 *                        grabber's end (default 1: they wait for the
 *                        capture thread to end)
 *   frame.blocking       n > 0: the capture runs at most n frames ahead of
 *                        the reader's confirms (and never refills a buffer
 *                        whose frame was not confirmed), as a grabber in
 *                        blocking acquisition mode; waits until the confirm
 *                        or the capture's stop. 0 (default): free running,
 *                        buffers the reader has not reached are overwritten
 *   capture.log          file that receives the capture thread's steps, a
 *                        line each (a path from the settings' folder, or
 *                        absolute): "wait <k>" when the blocking capture,
 *                        every frame before it reported, begins its wait
 *                        for the reader's confirm of frame k; "period <s>"
 *                        the seconds between frames the thread keeps to,
 *                        when it starts and when they change; "end" when
 *                        the thread ends, after its last report
 *   copy.streaming.threshold  bytes from which the module's copies and frame
 *                        writes stream past the cache ("never"; absent: the
 *                        machine's threshold), as in every grabber module
 *   stamp.time           1: the grabber stamps frames itself (is_support_
 *                        timestamp); the metadata entry of frame n (the
 *                        view's attached entry n mod count) holds seconds
 *                        5000 + n and microseconds 1000 + n
 *   stamp.frame          1: the entries also hold a frame stamp, 700 + n
 *   frame.footer         1: the camera writes a 16-byte footer into the 16
 *                        bytes behind each frame's image (the test gives the
 *                        frames that room): little-endian words 0000 FFFF
 *                        0000 FFFF, a microsecond counter (n + 1) x 1000001,
 *                        frame stamp n, extra word 0x4242
 *   frame.pattern        "line": pixels of the line pattern of
 *                        grabsim_pattern.h (scene line, image column) in
 *                        place of the byte pattern
 *   frame.pattern        "count": pixel i of frame n is grabsim_countpixel
 *                        (n, i, bits of the stream type): values within
 *                        the camera's bits that change from frame to frame
 *   frame.pattern.pitch  with the line pattern, a staggered sensor: segment
 *   frame.pattern.segments  i at i x pitch, "start,length,offset;..." per
 *                        segment, each segment's rows late by its offset
 *   inject.lostframe     raise "frame lost" before frame k (1-based; 0 never)
 *   inject.timeout       raise "time-out" before frame k
 *   inject.refresh       raise "refreshing" before frame k (needs
 *                        callback.refresh, which announces it)
 *   inject.disconnect    raise "camera link lost" before frame k and stop
 *   serial.camera        the camera at the end of the serial line, a row of
 *                        grabsim_serialcams (grabsim_serialcam.cpp) that
 *                        reads its own keys (default: the scripted camera
 *                        alone); the scripted answers below still come
 *                        first, so a script can fault any command;
 *                        "vexor": the gen-1 line-scan camera (tests/sim/
 *                        vexorcam, keys vexor.*)
 *   tavo.model, tavo.script.<i>, tavo.line.<i>, tavo.transcript  the TAVO
 *                        camera's model file, scripts, extra model lines
 *                        and transcript file (serial.camera tavo;
 *                        grabsim_serialcam.cpp)
 *   grabber.selectormode 1: the grabber reports use in selector mode
 *   grabber.legacymodule the grabber's answer to get_legacymodulesupport
 *                        (default 0)
 *   grabber.attachbuffer 1: the grabber takes the application's buffers
 *                        (is_support_attachbuffer; default 0)
 *   serial.recoverytime  the line's receive recovery time in ms (default
 *                        1000), slept after an exchange read nothing
 *   serial.busy.count    answer "E100\r" to this many inquiries first
 *   serial.busy.ms       answer "E100\r" for this long after the first one
 *   serial.silent.baud   baud rate at which the camera stays silent
 *   serial.unknown       answer to commands without a script (default none)
 *   serial.cmd.<i>       scripted command i (0..63) ...
 *   serial.ans.<i>       ... and its answer
 */
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "camsim.h"
#include "eepromcam.h"
#include "grabsim_pattern.h"
#include "grabimpl.h"
#include "sswregs.h"

class genicamsim;
class iidc2sim;
class qRegistry;
namespace grabsimsettings {
class settings;
}

// The camera a grabber's settings put at the end of its serial line
// ("serial.camera"): one row per simulated serial camera family, each
// reading its own keys from the grabber's settings (relative file paths
// from `folder`). The table ends with a row whose name is null.
struct GRABSIM_SERIALCAMROW
{
	const char *name;
	serialcam *(*make)(grabsimsettings::settings &settings, const std::string &folder);
};
extern const GRABSIM_SERIALCAMROW grabsim_serialcams[];
// The camera of the row named `name`; null for an empty or unknown name.
serialcam *make_serialcam(const std::string &name, grabsimsettings::settings &settings, const std::string &folder);

class grabsim : public grabimpl
{
public:
	// `folder` is where the settings file lies (relative description paths
	// start there). `memorylog` 0: the simulated cameras keep nothing they
	// are sent in memory (a long-running process), unless the grabber's
	// memory.log setting asks for it; their log files still record.
	grabsim(qRegistry *reg, int index, const std::string &folder = std::string(), int memorylog = 1);
	~grabsim() override;

	int get_allocated_framecount() override { return m_framecount; }
	int on_attach_buffer(void **frames) override;
	int on_release_buffer() override;
	void *lock_capture_buffer(int index, int &rowbytes) override;
	// A capture starts only when the set-up announces every event it is
	// to report (below); otherwise it is refused with invalidparam.
	int on_start_capture() override;
	int on_abort_capture() override;
	int get_support_callback() override;
	int on_close(int force) override;
	void on_confirm_frame(int index) override;
	int is_required_delayed_idle() override { return m_delayedidle; }
	int is_support_timestamp() override { return m_stamptime; }
	int is_support_framestamp() override { return m_stampframe; }
	int inquiry_grabareaunit(GRABAREAUNIT &value) override;
	int inquiry_grabarea(GRABAREA &value) override;
	int getstring(int id, char *buffer, int bytes) override;
	int get_systemalive(int &value) override;
	int is_used_as_selectormode() override { return m_selectormodeflag; }
	// Whether frames may be attached (answered only; "grabber.attachbuffer").
	int is_support_attachbuffer() override { return m_attachbuffer; }

	// Serial line.
	int setupcomm(const char *value) override;
	int settimeoutcomm(int value) override;
	int set_onetime_waitrecv(int value) override;
	int sendrecvcomm(const char *command, char *reply, int bytes) override;
	int recvcomm(char *reply, int bytes) override;
	int cancel_recvcomm() override;
	int lock_sendrecv() override;
	void unlock_sendrecv() override;
	int set_recoverytime_for_recvcomm(int value) override;
	int get_recoverytime_for_recvcomm(int &value) override;

	// IIDC2 register space (grabsim_iidc2.cpp): offsets from the camera's
	// register base unless flag bit 0 makes the address absolute.
	int iidc2_getregister(uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags) override;
	int iidc2_setregister(uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags) override;
	int iidc_precapture(int value) override;
	// The register block read of the parameter pass-through (id 0x801081A2,
	// kind 2): words x 4 bytes at the record's 48-bit absolute address.
	int _setgetparam(void *param, int second, int third) override;

	// The scripted camera of the serial line, and the camera behind the
	// scripts (the scripted one when the settings name none).
	camsim &get_camsim() { return m_camera; }
	serialcam *get_serialcam() { return m_serialcam; }
	// Puts a camera of the caller's (not owned; null: the settings' camera
	// again) behind the scripts.
	void set_serialcam(serialcam *camera) { m_serialcam = camera ? camera : m_madecamera ? m_madecamera.get() : &m_camera; }

	// The last precapture mode the view handed over.
	int get_precapture() const { return m_capturemode; }

	// The IIDC2 camera, null without a description; the text of a
	// description that did not load.
	iidc2sim *get_iidc2sim() { return m_iidc2; }
	const std::string &get_iidc2error() const { return m_iidc2error; }

	// The GenICam camera (grabsim_genicam.cpp), null without a description;
	// the grabber owns it as its GenICam node.
	genicamsim *get_genicamsim() { return m_genicam_camera; }
	int gige_readmemory(uint64_t address, void *data, int bytes, int flags) override;
	int gige_writememory(uint64_t address, void *data, int bytes, int flags) override;

	// The CoaXPress answers of the settings (grabsim_coax.cpp).
	int is_support_packeddata(int value) override;
	int is_support_notify_coaxmissorder() override;
	int is_support_recover_coaxmissorder_by_restart() override;
	int is_necessary_firmwareupdate() override;
	int is_happen_crcerror() override;
	int stop_to_recover() override;
	int restart_to_recover() override;
	int set_protectiontime_for_recovery(int ms) override;
	int set_ignore_cxp_acktimeout(int ms) override;

	// The grabber's trigger (grabsim_trigger.cpp): every call taken and
	// logged; the number of fired triggers.
	int firetrigger(int value) override;
	int set_triggerperiod(double value) override;
	int get_triggerperiod(double &value) override;
	int set_triggerinterval(double value) override;
	int get_triggerinterval(double &value) override;
	int set_interfacetrigger(int value) override;
	int set_triggerpolarity(int value) override;
	int get_firedtriggers() const { return m_trigger.fired.load(); }

private:
	// The next piece of the answer into reply (under m_piecelock).
	int take_piece(char *reply, int bytes);
	// Tells the capture thread to stop and joins it; `whole` false (a stop
	// or a release under capture.stopwait 0) waits only until no frame is
	// being written.
	void stop_thread(bool whole = true);
	// The first event the set-up is to report that its callback support
	// does not announce, as a sentence; null when it announces them all.
	const char *unannounced_event();
	// Whether the capture reports the V-valid begins of frame.vvalid: not
	// for a line-scan stream.
	bool vvalid_begins() const;
	void run(int frames);
	// Under m_runlock: false when the capture is to stop, else the frame's
	// writing begins (fill_done ends it).
	bool fill_begins();
	void fill_done();
	bool wait_reader(int n, int count);
	// The time between frames now (frame.period, or the trigger interval
	// the view set when the frames follow it), noted in the capture log
	// when it changed; zero when frames come as fast as they can. Called
	// under m_runlock.
	std::chrono::steady_clock::duration frame_period();
	void write_footer(uint8_t *frame, int64_t bytes, int n);
	// pixel(x, y) into every pixel of a capture frame's rows.
	template <class PIXEL>
	void fill_pixels(uint8_t *frame, int64_t bytes, int pixelbytes, PIXEL pixel);
	// The line pattern of grabsim_pattern.h into a capture frame.
	void fill_lines(uint8_t *frame, int64_t bytes, int n);
	// The counting pattern of grabsim_pattern.h into a capture frame.
	void fill_count(uint8_t *frame, int64_t bytes, int n);
	void write_metadata(int n);
	void load_iidc2(qRegistry *reg, int index, const std::string &folder);
	void load_ssw(qRegistry *reg, int index, const std::string &folder);
	void load_eeprom(qRegistry *reg, int index, const std::string &folder);
	void load_genicam(qRegistry *reg, int index, const std::string &folder);
	void load_coax(qRegistry *reg, int index, const std::string &folder);
	void load_trigger(qRegistry *reg, int index, const std::string &folder);
	int trigger_call(const std::string &line);
	// Logs a recovery or link call (1), or answers `unlogged` without a log.
	int coax_call(const std::string &line, int unlogged);
	// Frame k (1-based) was written: the CRC error of the settings comes
	// with it.
	void coax_frame(int k);
	// The identification texts and the connection state of the settings
	// (grabsim_identity.cpp); the text of an id, null when not set.
	void load_identity(qRegistry *reg, int index);
	const std::string *identity_text(int id) const;
	void acquisition_start();
	void acquisition_stop();
	void fill_footer(int frame);
	// A CoaXPress camera's footer (FOOTER MODE on) in the last row of each
	// frame of a buffer (the first in progressive readout run backward), in
	// the pixel layout of the stream.
	void write_coaxfooter(uint8_t *frame, int64_t bytes);
	// Waits until the IIDC2 camera's trigger setting lets its next frame
	// come (at once without a camera); false when the capture stops.
	bool wait_iidc2_trigger();

	camsim m_camera;
	std::unique_ptr<serialcam> m_madecamera;
	serialcam *m_serialcam;
	// Pieces of the last answer the host has not read yet.
	std::deque<std::string> m_pieces;
	std::mutex m_piecelock;
	std::string m_name;
	std::map<int, std::string> m_idstrings;
	int m_alive;
	int m_selectormodeflag = 0;
	int m_attachbuffer = 0;
	// Frames attached by the application: captured into directly.
	std::vector<void *> m_attached;
	int m_delayedidle;
	int m_defaultwidth;
	int m_defaultheight;
	int m_period;
	int m_followtrigger = 0;	// frame.followtrigger
	// The period the capture log last named in this capture (seconds, -1
	// none yet), under m_runlock.
	double m_loggedperiod = -1;
	int m_vvalid = 0;	// frame.vvalid
	bool m_vvalidbegins = false;	// the capture's frames report their begins
	bool m_refreshnotices = false;	// callback.refresh
	int m_blocking;
	int m_stamptime;
	int m_stampframe;
	int m_footer;
	bool m_linepattern = false;
	bool m_countpattern = false;	// frame.pattern count
	grabsim_segments m_segments;
	int m_inject[4];
	int m_commtimeout;
	int m_onetime;
	int m_recovery;
	std::mutex m_serial;

	iidc2sim *m_iidc2;
	std::string m_iidc2error;
	// The setting words behind the register access (ssw.words) and the
	// serial camera's EEPROM (eeprom.words), or none.
	std::unique_ptr<sswregs> m_ssw;
	std::unique_ptr<eepromcam> m_eeprom;
	genicamsim *m_genicam_camera = nullptr;
	struct coaxanswers {
		bool packedset = false;
		int32_t packed = 0;
		int notify = 0, restart = 0, firmware = 0, crcframe = 0;
		// Set by the capture thread, taken by the view's decoding.
		std::atomic<int> crc{ 0 };
		std::string logpath;
		std::mutex loglock;
	} m_coax;
	struct triggerstate {
		std::atomic<int> fired{ 0 };
		// Set by the view's thread, the interval read by the capture
		// thread for each frame.
		std::atomic<double> period{ 0 }, interval{ 0 };
		std::string logpath;
		std::mutex loglock;
	} m_trigger;
	// Capture mode of iidc_precapture (low byte 1: start command 9, 2:
	// image-buffer mode) and whether the camera was told to acquire.
	int m_capturemode;
	bool m_acquiring;
	// Software triggers of the camera that delivered a frame (or came
	// before the start), read only by the capture start and thread.
	uint64_t m_triggersused = 0;

	std::thread m_thread;
	std::string m_capturelog;	// capture.log, a full path
	void capture_note(const char *line);
	std::mutex m_runlock;
	// When the capture thread's next frame is due (frame.period pacing).
	std::chrono::steady_clock::time_point m_due;
	std::condition_variable m_wake;
	bool m_stop;
	// A frame is being written into its buffer (under m_runlock).
	bool m_filling = false;
	int m_stopwait = 1;	// capture.stopwait
	// Newest frame the reader confirmed and the confirm the capture thread
	// waits for, -1 when it does not wait (both under m_runlock): only the
	// confirm it waits for wakes it.
	int m_confirmed;
	int m_awaited;
};
