// The channel table and a channel's life: enumeration of boards 1 to 7 and
// their channels, create and open, re-open and close, every parameter write
// and read with its Phoenix log lines (the status-22 retry, the deferred
// parameter list), the image geometry and which stream types a channel
// carries.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "PHXAPI.h"
#include "grabphoenix_globals.h"
#include "myPHX.h"
#include "myPHX_names.h"
#include "phxclock.h"
#include "timestamp.h"

// Keeps up to 32 channels in a fixed table, finds them on the boards and carries their parameter
// traffic. preinitialize empties the table, opens every channel it can and closes them again; the
// records stay, so initialize_phoenix can reopen a channel from its stored board and position. An
// ordinary write runs from phx_parameterset through write_and_retry to locked_write, which holds
// the channel's mutex. set_imagegeometry needs an open handle and leaves tap and colour state in
// the record, and the later unit and LUT queries depend on it.
myPHX g_myPHX[32] PHX_EARLY;
// Entries below this count are in use and have an index; get_handle refuses an index at or above
// it.
int g_n_myPHX = 0;
// Counts boards whose first channel opened, so it stays at 7 or less while g_n_myPHX counts
// channels.
int g_n_Phoenix = 0;

char myPHX::szConfigFile[4096];
int myPHX::bUseDefaultPhxErrorHandle = 0;
// With an empty upper half, a nonzero value applies to every open. Otherwise the upper 16 bits are
// a queue that create_open uses up from its lowest bit.
int myPHX::g_nUseAcqOnly = 0;
int myPHX::g_bInitialized = 0;

namespace {

// Newest record first; changed only by the module's thread.
var_myPHX *root_var_myPHX = nullptr;

// Keeps the low 32 bits for log lines, so on a 64-bit system the result can't be turned back into
// a handle.
uint32_t handle32(const void *h)
{
	return (uint32_t)(uintptr_t)h;
}

// A text as the log shows it: control characters as \xNN, quotes and
// backslashes escaped, at most 255 characters of it.
std::string escaped(const char *text)
{
	std::string out;
	if (!text)
		return out;
	// The limit counts characters read, not written. A control character grows to four, so the
	// result can be longer than 255.
	for (int i = 0; text[i] && i < 255; i++) {
		// Unsigned, so that bytes above 0x7F do not turn negative and pass the test for control
		// characters.
		const unsigned char c = (unsigned char)text[i];
		char one[8];
		if (c < 0x20 || c == 0x7F) {
			snprintf(one, sizeof(one), "\\x%02X", c);
			out += one;
		} else if (c == '"' || c == '\\') {
			out += '\\';
			out += (char)c;
		} else {
			out += (char)c;
		}
	}
	return out;
}

// True when the value is one of the parameter's own constants, numbered 1 to 255 above its id.
// With an id of 0x100, 0x103 is logged as the name and +3, while 0x200 is 256 away and stays hex.
// Testing value > p first keeps the unsigned subtraction from wrapping.
bool is_named(uint32_t param, uint32_t value)
{
	const uint32_t p = param & ~3u;
	return value > p && value - p <= 255;
}

// The two lines of one parameter write; `status` < 0 means "before".
void log_set(const char *chan, uint32_t param, uint32_t options, uint32_t value, bool out, int32_t status)
{
	// Tested first, so a write with the log off does not pay for the name searches.
	if (!phxlog_on())
		return;
	// One line can show three texts at once, and each may need its own room if its id has no name.
	phxname pn, on, vn;
	const char *name = etParam2text(param, pn);
	const char *opt = etOption2text(options, on);
	char tail[32] = "";
	if (out && status != 0)
		snprintf(tail, sizeof(tail), "\t// ret=%d", status);
	if (is_named(param, value)) {
		const char *vname = etParam2text(param, vn);
		const int offset = (int)(value - (param & ~3u));
		if (out)
			phxlog("PHX_OUT(\tParameterSet,\t(%s,\t%s%s,\t%s+%d\t));%s\r\n", chan, name, opt, vname, offset, tail);
		else
			phxlog("PHX_IN(\tParameterSet,\t(%s,\t%s%s,\t%s+%d\t));\r\n", chan, name, opt, vname, offset);
	} else {
		if (out)
			phxlog("PHX_OUT(\tParameterSet,\t(%s,\t%s%s,\t0x%08X\t));%s\r\n", chan, name, opt, value, tail);
		else
			phxlog("PHX_IN(\tParameterSet,\t(%s,\t%s%s,\t0x%08X\t));\r\n", chan, name, opt, value);
	}
}

// Written once when a write is given up, with the last status, in addition to the pair of lines
// that each attempt left.
void log_failed(const char *chan, uint32_t param, uint32_t options, uint32_t value, int32_t status)
{
	phxname pn, on;
	phxlog("PHX_Failed(\tParameterSet,\t(%s,\t%s%s,\t0x%08X\t));\t\t//\terror=%d\r\n", chan, etParam2text(param, pn),
	       etOption2text(options, on), value, status);
}

// A logged write on a handle without record (the open sequence).
int32_t plain_write(void *handle, const char *chan, uint32_t param, uint32_t value, uint32_t options)
{
	log_set(chan, param, options, value, false, -1);
	// The library takes the value by address, so the local copy is passed; options travel in the
	// low bits of the parameter id.
	int32_t st = phxapi().parameterset(handle, param | options, &value);
	log_set(chan, param, options, value, true, st);
	return st;
}

// Escaping serves the log alone: the library gets the path as it was given, while the log shows at
// most its first 255 characters.
int32_t path_write(void *handle, const char *chan, uint32_t param, const char *path)
{
	phxname pn;
	const std::string text = escaped(path);
	phxlog("PHX_IN(\tParameterSetPath,\t(%s,\t%s,\t\"%s\"\t));\r\n", chan, etParam2text(param, pn), text.c_str());
	int32_t st = phxapi().parameterset(handle, param, const_cast<char *>(path));
	char tail[32] = "";
	if (st != 0)
		snprintf(tail, sizeof(tail), "\t// ret=%d", st);
	phxlog("PHX_OUT(\tParameterSetPath,\t(%s,\t%s,\t\"%s\"\t));%s\r\n", chan, etParam2text(param, pn), text.c_str(),
	       tail);
	return st;
}

// Positions 2 to 4 give B to D, as 'A' + 3 - 1 is C. Position 1 and anything out of range give A,
// matching the fallback in channel_id_of.
char position_letter(int position)
{
	return position >= 2 && position <= 4 ? (char)('A' + position - 1) : 'A';
}

uint32_t channel_id_of(int position)
{
	switch (position) {
	case 2:
		return PHX_CHANNEL_NUMBER_2;
	case 3:
		return PHX_CHANNEL_NUMBER_3;
	case 4:
		return PHX_CHANNEL_NUMBER_4;
	default:
		return PHX_CHANNEL_NUMBER_1;
	}
}

// Taps for the kind byte of a stream type. A kind not listed counts as one tap, so
// support_streamtype treats it as a single-tap stream.
int kind_taps(uint32_t kind)
{
	switch (kind) {
	case 0x20:
	case 0x24:
	case 0x28:
	case 0x2C:
	case 0x38:
		return 2;
	case 0x40:
	case 0x48:
		return 4;
	case 0x80:
	case 0x88:
		return 8;
	case 0xA0:
		return 10;
	default:
		return 1;
	}
}

} // namespace

// A missing function name is logged as an empty text, and escaped does the same for a missing
// message.
void myPHX_errhandler(const char *function, int32_t status, const char *text)
{
	phxlog("PHX_ERROR(\t%s,\t%d,\t\"%s\"\t);\r\n", function ? function : "", status, escaped(text).c_str());
}

// Records

var_myPHX::var_myPHX()
	: next(nullptr), owner(nullptr), board_number(0), channel_position(0), board_variant(0), phx_board_number(0),
	  is_slave(0), channel_id(0), rev_hw(0), rev_sw(0), rev_fwlib(0), phx_handle(nullptr), slave_handle(nullptr),
	  slave(nullptr), created(0), open_pending(0), acq_only(0), model_name(nullptr), deferral_enabled(0),
	  deferral_count(0), pending_param(0), pending_value(0), camera_link(0), trust_datavalid(0), phoenix_serial(0),
	  channel_count(0), max_bitsperpixel(0), max_input_pixelrate(0), max_output_datarate(0), input_type(0),
	  allow_tap_variant(0), allow_2tap_8bit(0), lut_bypass_over3taps(0), dual_2stream(0), board_lanes(0), board_row(0),
	  dst_hsize_unit(0), deca_hpos(0), timestamp_mode(0), timestamp_support(0), linetrigger_fixed(0),
	  blocking_allowed(1), firmware_mismatch(0), cxp_link_used(0), cxp_master_link(0), cxp_bitrate(0),
	  cxp_linkmode(0), cxp_links(0), connection_status(0), cxp_mono12p(0), framebundle(0), cxp_order_notify(0),
	  cxp_order_restart(0), global_buffer_lock(0), no_output_mirror(0), trigger_negonly(0), areascan(1),
	  horz_onetap(1), vert_onetap(1), colortype(0), decamode(0), msb_alignment(0), taps(1), images_per_buffer(1),
	  first_line(0), buffer_get_op((uint32_t)PHX_BUFFER_GET), user_buffers(nullptr), buffer_count(3),
	  buffer_bytes(0), frames_per_buffer(1), callback(nullptr), capturing(0), busy_state(0), capture_suspended(0),
	  stopped_to_recover(0), continuous(0), blocking_mode(1), framestart_count(0), frameend_count(0),
	  bufferready_count(0), missingframe_check(0), missingframe_trouble(0), last_event_tick(0),
	  acquired_buffer(nullptr), stream_buffer(nullptr), stream_held(0), stream_address(nullptr),
	  stream_timestamps(nullptr),
	  timestamp_index(0), param_writes(1), dst_rows_read(0), ignore_frameevent(0), ignore_acqblocking(0), captflag_control(0),
	  disable_capture_mutexlock(0), datarate_test(0), keep_userlock(0), userlock_disabled(0), lut_given(0), lut_on(0),
	  lut_table(nullptr), cfg_dump_tick(0), first_frame_copy(nullptr), last_frame_copy(nullptr), trigger_polarity(0),
	  trigger_syncmode(0), trigger_suspended(0), trigger_interval(0), trigger_interval_us(0), trigger_period(0),
	  trigger_period_us(0), interfacetrigger_on(1), dataclock_polarity(0), bootstrap_read(0), iidc2_address(0),
	  control_packet_max(0), stream_packet_max(0), connection_default(0), acqstart_address(0), acqstop_address(0),
	  protect_start(0), protect_ms(0), ackto_sleep_ms(0)
{
	// Arrays can't be set in the list above. The texts need just a terminator to read as empty.
	memset(deferral_ids, 0, sizeof(deferral_ids));
	identifier[0] = port_name[0] = device_properties[0] = 0;
	cfg_dump_folder[0] = img_dump_folder[0] = firstlast_folder[0] = 0;
	device_vendor[0] = device_model[0] = device_manufacture[0] = device_version[0] = device_serial[0] = 0;
	api_mutex.create();
	buffer_mutex.create();
	control_mutex.create();
	// The record joins the list with no owner yet; setup fills that in right after construction.
	next = root_var_myPHX;
	root_var_myPHX = this;
}

// Takes the record off the list and frees what it owns, but does not close the grabber handle.
// reset_table therefore closes a channel before it deletes the record.
var_myPHX::~var_myPHX()
{
	// Walking the links themselves, not the records, lets the head and a middle record be removed
	// in the same way.
	for (var_myPHX **p = &root_var_myPHX; *p; p = &(*p)->next) {
		if (*p == this) {
			*p = next;
			break;
		}
	}
	delete[] user_buffers;
	delete[] first_frame_copy;
	delete[] last_frame_copy;
	// Released with free, so the name must come from malloc or a relative such as strdup, not from
	// new.
	free(model_name);
	api_mutex.destroy();
	buffer_mutex.destroy();
	control_mutex.destroy();
}

myPHX::myPHX()
	: index(-1), var(nullptr), stamps(nullptr)
{
}

// The module closed its channels at uninitialise; the log may be gone by
// the time the table is torn down, so nothing is closed here.
myPHX::~myPHX()
{
	delete var;
	var = nullptr;
	delete stamps;
	stamps = nullptr;
}

// The table

myPHX *myPHX::get_handle(int index)
{
	if (index < 0 || index >= g_n_myPHX)
		return nullptr;
	return &g_myPHX[index];
}

// Finds the channel that owns a library handle. phx_close sets the record's handle to null, so the
// old handle of a closed channel finds nothing.
myPHX *myPHX::find_phoenix(void *handle)
{
	for (var_myPHX *v = root_var_myPHX; v; v = v->next) {
		if (v->phx_handle == handle)
			return v->owner;
	}
	return nullptr;
}

void myPHX::reset_table()
{
	for (myPHX &e : g_myPHX) {
		// The close must come first, as it uses the record for the handle, the user locks and the
		// buffers.
		if (e.var && e.var->phx_handle)
			e.uninitialize_phoenix();
		delete e.var;
		e.var = nullptr;
		delete e.stamps;
		e.stamps = nullptr;
		e.index = -1;
	}
	g_n_myPHX = 0;
	g_n_Phoenix = 0;
}

int myPHX::preinitialize()
{
	g_bInitialized = 0;
	// A second enumeration starts from an empty table.
	reset_table();
	all_create_and_open(PHX_DIGITAL);
	// Closes the handles and keeps the records, so what was learned about each channel remains and
	// initialize_phoenix can open it later.
	for (int i = 0; i < g_n_myPHX; i++)
		g_myPHX[i].uninitialize_phoenix();
	return g_n_myPHX;
}

void myPHX::all_create_and_open(int variant)
{
	static const uint32_t boards[] = { PHX_BOARD1, PHX_BOARD2, PHX_BOARD3, PHX_BOARD4, PHX_BOARD5, PHX_BOARD6, PHX_BOARD7 };
	for (uint32_t id : boards) {
		if (g_n_myPHX >= 32)
			break;
		// The next free entry is tried without being claimed. If the board does not open, the
		// count stays and the next board uses the same entry.
		myPHX &first = g_myPHX[g_n_myPHX];
		uint32_t board_id = id;
		if (!first.create_open(variant, board_id, 1))
			continue;
		first.index = g_n_myPHX++;
		// The first channel's record decides how many positions are tried; a count of 0 or 1 skips
		// the loop below.
		const int channels = first.var->channel_count;
		const int coax = first.is_interface_coax();
		myPHX *previous = &first;
		for (int position = 2; position <= channels && g_n_myPHX < 32; position++) {
			myPHX &e = g_myPHX[g_n_myPHX];
			// A fresh copy for each position, because create_open takes the board id by reference
			// and may change it.
			uint32_t b = id;
			if (!e.create_open(variant, b, position)) {
				// Forgets the neighbour, so that after a failed position 3, position 4 is not
				// paired with position 1 or 2.
				previous = nullptr;
				continue;
			}
			e.index = g_n_myPHX++;
			// Outside CoaXPress, channels pair up: position 2 becomes the slave of 1, and 4 the
			// slave of 3. A pair forms just when both halves opened.
			if (!coax && position % 2 == 0 && previous) {
				previous->set_slave_myPHX(&e);
				e.set_slave_channel(1);
			}
			previous = &e;
		}
		g_n_Phoenix++;
	}
}

void myPHX::enable_abortcontrol(const char *)
{
}

// Open and close

void myPHX::setup(int board, int variant, int board_id, int position)
{
	// The record is made on first use and reused afterwards, so fields not assigned below keep
	// their values over a repeated create.
	if (!var) {
		var = new var_myPHX;
		var->owner = this;
	}
	var_myPHX &v = *var;
	v.board_number = board;
	v.board_variant = variant;
	v.phx_board_number = board_id;
	v.channel_position = position;
	v.channel_id = (int32_t)channel_id_of(position);
	v.buffer_count = 3;
	v.frames_per_buffer = 1;
	v.blocking_mode = 1;
	v.buffer_get_op = (uint32_t)PHX_BUFFER_GET;
	// Board 2 at position 3 becomes PHX2C. Position 1 has its letter A here, unlike in
	// getportname.
	snprintf(v.identifier, sizeof(v.identifier), "PHX%d%c", board, position_letter(position));
}

int myPHX::phx_create_open(void *&handle, int variant, uint32_t &board_id, int acq_only, int position)
{
	PHXAPI &api = phxapi();
	const uint32_t channel = channel_id_of(position);
	phxlog("PHX_IN(\tCreate,\t(&t,\tNULL\t));\r\n");
	handle = nullptr;
	int32_t st = api.create(&handle, bUseDefaultPhxErrorHandle ? myPHX_errhandler : nullptr);
	phxlog("PHX_OUT(\tCreate,\t(&t,\tNULL\t));\t\t//\thPHX(0x%08X)\r\n", handle32(handle));
	if (st != 0 || !handle) {
		handle = nullptr;
		return 0;
	}
	// These settings choose the board, channel and mode, so they must be written between create
	// and open. Their results are not tested; the status of the open decides.
	path_write(handle, "t", PHX_CONFIG_FILE, szConfigFile);
	plain_write(handle, "t", PHX_BOARD_VARIANT, (uint32_t)variant, 0);
	plain_write(handle, "t", PHX_BOARD_NUMBER, board_id, 0);
	plain_write(handle, "t", PHX_CHANNEL_NUMBER, channel, 0);
	plain_write(handle, "t", PHX_CONFIG_MODE, acq_only ? PHX_CONFIG_ACQ_ONLY : PHX_CONFIG_NORMAL, 0);
	phxlog("PHX_IN(\tOpen,\t(t\t));\r\n");
	st = api.open(handle);
	if (st == 0) {
		phxlog("PHX_OUT(\tOpen,\t(t\t));\t\t//\tOK\r\n");
		// With automatic choice the library picks the board, so its real number is read back into
		// the caller's variable. If that read fails, the variable keeps the automatic value.
		if (board_id == PHX_BOARD_NUMBER_AUTO) {
			uint32_t actual = 0;
			if (api.parameterget(handle, PHX_BOARD_NUMBER, &actual) == 0)
				board_id = actual;
		}
		return 1;
	}
	phxlog("PHX_OUT(\tOpen,\t(t\t));\t\t//\tret=%d\r\n", st);
	char name[16];
	snprintf(name, sizeof(name), "PHX%d%c", (int)(board_id & 7), position_letter(position));
	phxlog("PHX_IN(\tDestroy,\t(%s\t));\r\n", name);
	// A handle that was created but did not open must still be destroyed; the caller then gets a
	// null handle and 0.
	api.destroy(&handle);
	phxlog("PHX_OUT(\tDestroy,\t(%s\t));\r\n", name);
	handle = nullptr;
	return 0;
}

int myPHX::create_open(int variant, uint32_t &board_id, int position)
{
	// An entry opened for the first time has no record, so just the global switch can ask for
	// acquisition-only mode.
	int acq = var ? var->acq_only : 0;
	const uint32_t sw = (uint32_t)g_nUseAcqOnly;
	if (!acq && sw) {
		// Without high bits every open; with them each open takes the next bit.
		acq = (sw >> 16) == 0 ? 1 : (int)(sw >> 16 & 1);
	}
	// Drops the used bit and clears the lower half, whether or not the open then works. From
	// 0x00050000 three opens get 1, 0 and 1: the value goes to 0x00020000, 0x00010000 and then 0,
	// which ends the queue.
	if (sw >> 16)
		g_nUseAcqOnly = (int)((sw >> 16 >> 1) << 16);
	void *handle = nullptr;
	if (!phx_create_open(handle, variant, board_id, acq, position))
		return 0;
	// Runs after a successful open, so a failed first attempt leaves the entry without a record.
	// The low three bits of the id are the board number.
	setup((int)(board_id & 7), variant, (int)board_id, position);
	var->phx_handle = handle;
	var->param_writes.fetch_add(1);
	var->created = 1;
	var->open_pending = 1;
	// Called last, when the record already has its handle and identity.
	on_attached();
	return 1;
}

int myPHX::phx_open()
{
	var_myPHX &v = *var;
	v.open_pending = 1;
	v.phx_handle = nullptr;
	// Link, bootstrap and device facts belong to the connection that is gone. They are cleared
	// before the attempt, so they read as unknown even if it fails.
	v.cxp_link_used = v.cxp_master_link = 0;
	v.cxp_bitrate = v.cxp_linkmode = 0;
	v.cxp_links = 0;
	v.bootstrap_read = 0;
	v.iidc2_address = v.control_packet_max = v.stream_packet_max = v.connection_default = 0;
	v.acqstart_address = v.acqstop_address = 0;
	v.device_vendor[0] = v.device_model[0] = v.device_manufacture[0] = v.device_version[0] = v.device_serial[0] = 0;
	void *handle = nullptr;
	int ok;
	// The record remembers how it was first opened: a created channel goes through create and open
	// again, and another through a camera configuration load.
	if (v.created) {
		uint32_t board_id = (uint32_t)v.phx_board_number;
		// Any nonzero global value asks for acquisition-only mode here. A reopen neither looks at
		// the single queue bits nor uses one up.
		ok = phx_create_open(handle, v.board_variant, board_id, g_nUseAcqOnly || v.acq_only, v.channel_position);
	} else if (v.channel_position > 2) {
		// The load mode below can name just channels A and B, so positions 3 and 4 can't be opened
		// this way.
		ok = 0;
	} else {
		const uint32_t mode = (uint32_t)v.phx_board_number | (v.channel_position == 2 ? PHX_CHANNEL_B : PHX_CHANNEL_A) |
				      PHX_DIGITAL | PHX_NO_RECONFIGURE;
		phxlog("PHX_IN(\tCameraConfigLoad,\t(&t,\t\"%s\",\t(etCamConfigLoad)0x%08X,\tNULL\t));\r\n",
		       escaped(szConfigFile).c_str(), mode);
		int32_t st = phxapi().cameraconfigload(&handle, szConfigFile, mode,
							bUseDefaultPhxErrorHandle ? (void *)myPHX_errhandler : nullptr);
		phxlog("PHX_OUT(\tCameraConfigLoad,\t(&t,\t\"%s\",\t(etCamConfigLoad)0x%08X,\tNULL\t));\t\t//\thPHX(0x%08X)\r\n",
		       escaped(szConfigFile).c_str(), mode, handle32(handle));
		ok = st == 0 && handle;
	}
	if (!ok) {
		v.open_pending = 0;
		return 0;
	}
	v.phx_handle = handle;
	v.param_writes.fetch_add(1);
	return 1;
}

int myPHX::initialize_phoenix()
{
	return var ? phx_open() : 0;
}

void myPHX::phx_close()
{
	var_myPHX &v = *var;
	// Makes a second close do nothing.
	if (!v.phx_handle)
		return;
	// The user locks, and a connection setting that differs from the default, are undone while the
	// handle is still open, as both need it.
	v.userlocks.unlock_all(v.phx_handle);
	if (is_connectionconfig_mismatch_to_default())
		reset_connectionconfig();
	PHXAPI &api = phxapi();
	// The way of closing must match the way of opening: close and destroy for a created handle,
	// release for one from a configuration load.
	if (v.created) {
		phxlog("PHX_IN(\tClose,\t(%s\t));\r\n", v.identifier);
		api.close(&v.phx_handle);
		phxlog("PHX_OUT(\tClose,\t(%s\t));\r\n", v.identifier);
		phxlog("PHX_IN(\tDestroy,\t(%s\t));\r\n", v.identifier);
		api.destroy(&v.phx_handle);
		phxlog("PHX_OUT(\tDestroy,\t(%s\t));\r\n", v.identifier);
	} else {
		phxlog("PHX_IN(\tCameraRelease,\t(%s\t));\r\n", v.identifier);
		api.camerarelease(&v.phx_handle);
		phxlog("PHX_OUT(\tCameraRelease,\t(%s\t));\r\n", v.identifier);
	}
	v.phx_handle = nullptr;
	v.open_pending = 0;
	// The buffers were handed to the handle just closed, and a closing
	// grabber frees its frames: the table goes with the handle.
	delete[] v.user_buffers;
	v.user_buffers = nullptr;
}

void myPHX::uninitialize_phoenix()
{
	if (var)
		phx_close();
}

int myPHX::is_opened() const
{
	return var && var->phx_handle ? 1 : 0;
}

void myPHX::on_open()
{
	var_myPHX &v = *var;
	// Area scan adds the two bits 0x60, the same ones set_imagegeometry clears for line scan or
	// when frame events are ignored.
	const uint32_t mask = v.areascan && !v.ignore_frameevent ? 0x80000066u : 0x80000006u;
	phx_parameterset(PHX_INTRPT_SET, mask | (v.cxp_order_notify ? (uint32_t)PHX_INTRPT_CXP_ERROR : 0), 0);
	set_triggerperiod(0.00001);
	v.buffer_count = 3;
}

// Parameter access

int myPHX::locked_write(uint32_t param, uint32_t value, uint32_t options)
{
	var_myPHX &v = *var;
	// The mutex covers the log lines too, so the before and after lines of two threads writing to
	// one channel do not mix.
	v.api_mutex.lock();
	log_set(v.identifier, param, options, value, false, -1);
	// The options share a word with the id, whose two low bits must be free for them.
	int32_t st = phxapi().parameterset(v.phx_handle, param | options, &value);
	v.param_writes.fetch_add(1);
	log_set(v.identifier, param, options, value, true, st);
	v.api_mutex.unlock();
	return st;
}

int myPHX::write_and_retry(uint32_t param, uint32_t value, uint32_t options)
{
	int32_t st = locked_write(param, value, options);
	if (st == 0)
		return 1;
	if (st == PHX_ERROR_ACQUISITION_STARTED) {
		phxclock &clock = phx_clock();
		const uint64_t first = clock.tickcount64();
		// Retries for about 100 ms in steps of 5 ms, and just for the status that says acquisition
		// has started; any other error ends at once. The mutex is free during the sleep, so other
		// threads can still write to the channel.
		while (st == PHX_ERROR_ACQUISITION_STARTED && clock.tickcount64() - first < 100) {
			clock.sleep(5);
			uint32_t status = 0;
			// A status read that fails counts as not idle, so the write is not repeated on a
			// guess.
			if (!phx_parameterget(PHX_STATUS, &status) || status != (uint32_t)PHX_STATUS_IDLE)
				continue;
			st = locked_write(param, value, options);
			if (st == 0)
				return 1;
		}
	}
	log_failed(var->identifier, param, options, value, st);
	return 0;
}

int myPHX::phx_parameterset(uint32_t param, uint32_t value, uint32_t options)
{
	if (!var || !var->phx_handle)
		return 0;
	var_myPHX &v = *var;
	if (v.deferral_enabled) {
		bool listed = false;
		for (int i = 0; i < v.deferral_count; i++)
			listed = listed || v.deferral_ids[i] == (param & ~3u);
		// With deferral on, a write to a listed parameter reports success without reaching the
		// library, unless it asks for a flush.
		if (listed) {
			if (options != PHX_CACHE_FLUSH)
				return 1;
			if (!v.pending_param)
				return 1;
			// A flush asked for through a listed parameter is carried by the last unlisted one:
			// its remembered value is written again, now with the flush option.
			const int r = write_and_retry(v.pending_param, v.pending_value, PHX_CACHE_FLUSH);
			// Cleared on success alone, so after a failure the next flush request tries the same
			// pair again.
			if (r)
				v.pending_param = 0;
			return r;
		}
		// Noted before the write and whatever its result. A pending id of 0 means that nothing is
		// remembered.
		v.pending_param = param & ~3u;
		v.pending_value = value;
	}
	return write_and_retry(param, value, options);
}

int myPHX::phx_parameterset_ptr(uint32_t param, void *pointer, uint32_t options)
{
	if (!var || !var->phx_handle)
		return 0;
	var_myPHX &v = *var;
	PHXAPI &api = phxapi();
	phxname pn, on;
	const char *name = etParam2text(param, pn);
	const char *opt = etOption2text(options, on);
	// A file name is logged as text and written once, without the retry used below for other
	// pointers.
	if ((param & ~3u) == PHX_CONFIG_FILE) {
		v.api_mutex.lock();
		const int32_t st = path_write(v.phx_handle, v.identifier, param, static_cast<const char *>(pointer));
		v.param_writes.fetch_add(1);
		v.api_mutex.unlock();
		return st == 0 ? 1 : 0;
	}
	// Only the user buffer list is an array whose first address means
	// something.
	void *first = (param & ~3u) == PHX_DST_PTRS_VIRT && pointer ? static_cast<stImageBuff *>(pointer)->pvAddress : nullptr;
	// Unlike write_and_retry, this keeps the mutex over the waiting as well. The status poll
	// inside goes through phx_parameterget, which takes no lock and so can't block here.
	v.api_mutex.lock();
	phxclock &clock = phx_clock();
	const uint64_t start = clock.tickcount64();
	int32_t st;
	for (;;) {
		phxlog("PHX_IN(\tParameterSetPtr,\t(%s,\t%s%s,\t0x%p,\t[0].pvAddress=%p\t));\r\n", v.identifier, name, opt,
		       pointer, first);
		st = api.parameterset(v.phx_handle, param | options, pointer);
		v.param_writes.fetch_add(1);
		char tail[32] = "";
		if (st != 0)
			snprintf(tail, sizeof(tail), "\t// ret=%d", st);
		phxlog("PHX_OUT(\tParameterSetPtr,\t(%s,\t%s%s,\t0x%p\t[0].pvAddress=%p\t));%s\r\n", v.identifier, name,
		       opt, pointer, first, tail);
		if (st != PHX_ERROR_ACQUISITION_STARTED)
			break;
		// Retried whenever the channel reads idle, for 100 ms.
		bool idle = false;
		// The 100 ms run from before the first attempt and are shared by all attempts. When they
		// are used up without an idle reading, the last status is reported.
		while (!idle && clock.tickcount64() - start < 100) {
			clock.sleep(5);
			uint32_t status = 0;
			idle = phx_parameterget(PHX_STATUS, &status) && status == (uint32_t)PHX_STATUS_IDLE;
		}
		if (!idle)
			break;
	}
	v.api_mutex.unlock();
	if (st == 0)
		return 1;
	log_failed(v.identifier, param, options, handle32(pointer), st);
	return 0;
}

int myPHX::phx_parameterget(uint32_t param, void *value)
{
	if (!var || !var->phx_handle || !value)
		return 0;
	var_myPHX &v = *var;
	phxname pn, vn;
	const char *name = etParam2text(param, pn);
	// This line prints what the caller's variable holds before the read, so for this parameter it
	// must be initialised.
	if ((param & ~3u) == PHX_CXP_ERRCOUNT_CRC_STREAM)
		phxlog("PHX_IN(\tParameterGet\t(%s,\t%s\t0x%08X));\r\n", v.identifier, name, *static_cast<uint32_t *>(value));
	const int32_t st = phxapi().parameterget(v.phx_handle, param, value);
	if (st != 0) {
		phxlog("// Failed(\tParameterGet,\t(%s,\t%s,\t));\t\t//\terror=%d\r\n", v.identifier, name, st);
		return 0;
	}
	// The log reads 32 bits from the result whatever the parameter, so the caller must give room
	// for at least four bytes.
	const uint32_t got = *static_cast<uint32_t *>(value);
	if (is_named(param, got))
		phxlog("//\tParameterGet\t(%s,\t%s\t) = \t%s+%d;\r\n", v.identifier, name, etParam2text(param, vn),
		       (int)(got - (param & ~3u)));
	else
		phxlog("//\tParameterGet\t(%s,\t%s\t) = \t0x%08X;\r\n", v.identifier, name, got);
	return 1;
}

int myPHX::phx_parameterget_text(uint32_t param, const char *&text)
{
	// Cleared first, so that a failed read leaves the caller with null and not with an old
	// pointer.
	text = nullptr;
	if (!var || !var->phx_handle)
		return 0;
	phxname pn;
	const char *name = etParam2text(param, pn);
	const char *got = nullptr;
	const int32_t st = phxapi().parameterget(var->phx_handle, param, &got);
	if (st != 0) {
		phxlog("// Failed(\tParameterGet,\t(%s,\t%s,\t));\t\t//\terror=%d\r\n", var->identifier, name, st);
		return 0;
	}
	text = got;
	phxlog("//\tParameterGet\t(%s,\t%s\t) = \t\"%s\";\r\n", var->identifier, name, escaped(got).c_str());
	return 1;
}

int myPHX::phx_buffer_parameterget(uint32_t param, void *value)
{
	// Besides an open channel this needs a current stream buffer, as the question is about that
	// buffer.
	if (!var || !var->phx_handle || !value || !var->stream_buffer)
		return 0;
	var_myPHX &v = *var;
	phxname pn;
	const char *name = etBufferParam2text(param, pn);
	const int32_t st = phxapi().bufferparameterget(v.phx_handle, v.stream_buffer, param, value);
	if (st != 0) {
		phxlog("// Failed(\tBufferParameterGet,\t(%s,\t$%08X,\t%s,\t));\t\t//\terror=%d\r\n", v.identifier,
		       handle32(v.stream_buffer), name, st);
		return 0;
	}
	// The timestamp is printed as a full decimal number, while other results are cut to 32 bits.
	// In both cases the result must have room for a pointer.
	if (param == PHX_BUFFER_TIMESTAMP_ADDR)
		phxlog("//\tParameterGet\t(%s,\t%s\t) = \t%lld;\r\n", v.identifier, name,
		       (long long)(uintptr_t) * static_cast<void **>(value));
	else
		phxlog("//\tParameterGet\t(%s,\t%s\t) = \t0x%08X;\r\n", v.identifier, name,
		       handle32(*static_cast<void **>(value)));
	return 1;
}

// Geometry

int myPHX::set_imagegeometry(const imagegeometry &g)
{
	if (!var || !var->phx_handle)
		return 0;
	var_myPHX &v = *var;
	v.areascan = g.areascan ? 1 : 0;
	// The tap code 5 stands for eight taps; other codes are the tap count itself. Everything below
	// uses the converted number.
	const int taps = g.htaps == 5 ? 8 : g.htaps;
	v.missingframe_check = g.areascan && !is_interface_coax() && taps <= 9 ? 1 : 0;
	v.taps = taps;

	static const uint32_t formats[10] = {
		PHX_DST_FORMAT_Y8, PHX_DST_FORMAT_Y12, PHX_DST_FORMAT_Y16, PHX_DST_FORMAT_BGR24, PHX_DST_FORMAT_BGR48,
		PHX_DST_FORMAT_BGR24, PHX_DST_FORMAT_RGB48, PHX_DST_FORMAT_RGB24, PHX_DST_FORMAT_2Y12, PHX_DST_FORMAT_Y12_PACKED,
	};
	const int sel = g.dstselector;
	// A selector outside 0 to 9 falls back to Y8. The direction and type codes below likewise end
	// in a default, so an unknown code does not make the call fail.
	const uint32_t format = sel >= 0 && sel <= 9 ? formats[sel] : (uint32_t)PHX_DST_FORMAT_Y8;
	const uint32_t htaptype = g.htaptype == 1 ? PHX_CAM_HTAP_LINEAR : g.htaptype == 2 ? PHX_CAM_HTAP_SPAN : PHX_CAM_HTAP_OFFSET_1;
	const uint32_t htapdir = g.htapdir == 1 ? PHX_CAM_HTAP_CONVERGE : g.htapdir == 2 ? PHX_CAM_HTAP_RIGHT : PHX_CAM_HTAP_LEFT;
	const uint32_t vtapdir = g.vtapdir == 1   ? PHX_CAM_VTAP_CONVERGE
				 : g.vtapdir == 2 ? PHX_CAM_VTAP_BOTTOM
				 : g.vtapdir == 3 ? PHX_CAM_VTAP_DIVERGE
						  : PHX_CAM_VTAP_TOP;
	const uint32_t vtaptype = g.vtaptype ? PHX_CAM_VTAP_LINEAR : PHX_CAM_VTAP_OFFSET;

	int depth = g.srcdepth;
	int shift = 0;
	if (sel == 5) {
		depth = 8;
	} else if (is_interface_lvds() || v.msb_alignment) {
		if (depth < 16 && (sel == 0 || sel == 2 || sel == 8)) {
			// Moves the sample to the top of 16 bits: 10 bits give a shift of 6. LVDS also
			// declares the source as 16 bits deep, while plain MSB alignment leaves the depth at
			// 10.
			shift = 16 - depth;
			if (is_interface_lvds())
				depth = 16;
		}
	} else if (sel == 0 && depth == 16) {
		shift = 2;
	}

	uint32_t mask;
	if (g.areascan && !v.ignore_frameevent) {
		mask = 0x80000066u;
	} else {
		// The frame bits may still be set from an earlier area-scan setup, so they are cleared
		// before the smaller mask is set.
		phx_parameterset(PHX_INTRPT_CLR, 0x60, 0);
		mask = 0x80000006u;
	}
	if (v.cxp_order_notify)
		mask |= (uint32_t)PHX_INTRPT_CXP_ERROR;
	phx_parameterset(PHX_INTRPT_SET, mask, 0);

	const struct {
		uint32_t param;
		uint32_t value;
	} required[] = {
		{ PHX_CAM_TYPE, (uint32_t)(g.areascan ? PHX_CAM_AREASCAN_ROI : PHX_CAM_LINESCAN_ROI) },
		{ PHX_CAM_HTAP_NUM, (uint32_t)taps },
		{ PHX_CAM_HTAP_DIR, htapdir },
		{ PHX_CAM_HTAP_TYPE, htaptype },
		{ PHX_CAM_VTAP_NUM, (uint32_t)g.vtaps },
		{ PHX_CAM_VTAP_DIR, vtapdir },
		{ PHX_CAM_VTAP_TYPE, vtaptype },
		{ PHX_CAM_SRC_COL, (uint32_t)g.colorsource },
		{ PHX_CAM_SRC_DEPTH, (uint32_t)depth },
		{ PHX_LUT_SHIFT, (uint32_t)shift },
		{ PHX_DST_FORMAT, format },
		{ 0, 0 },
	};
	// Stops at the first write that fails. Parameters already written and record fields already
	// set stay as they are, so a result of 0 can leave a mixed setup.
	for (int i = 0; required[i].param; i++) {
		if (!phx_parameterset(required[i].param, required[i].value, 0))
			return 0;
	}

	if (is_interface_cameralink())
		phx_parameterset(PHX_CAM_DATA_VALID, v.trust_datavalid ? PHX_ENABLE : PHX_DISABLE, 0);
	// Relies on the tap count stored above, since is_use_bypasslut compares it with 3. The result
	// of this write is not tested.
	if (is_use_bypasslut())
		phx_parameterset(PHX_LUT_BYPASS, PHX_ENABLE, 0);
	v.horz_onetap = taps == 1 ? 1 : 0;
	v.vert_onetap = g.vtaps == 1 ? 1 : 0;
	if (v.timestamp_mode)
		phx_parameterset(PHX_IMAGE_TIMESTAMP_MODE,
				 v.timestamp_support ? PHX_IMAGE_TIMESTAMP_MODE2 : PHX_IMAGE_TIMESTAMP_NONE, 0);
	if (sel >= 3 && sel <= 7)
		v.colortype = 1;
	else if (sel == 0 || sel == 1 || sel == 2 || sel == 8)
		v.colortype = 0;

	v.images_per_buffer = g.imagesperbuffer > 1 ? g.imagesperbuffer : 1;
	// Where bundling is supported the count is written even when it is 1, which replaces a larger
	// count from an earlier geometry.
	if (v.framebundle && !phx_parameterset(PHX_ACQ_IMAGES_PER_BUFFER, (uint32_t)v.images_per_buffer, 0))
		return 0;

	const struct {
		uint32_t param;
		int32_t value;
	} sizes[] = {
		{ PHX_CAM_ACTIVE_XOFFSET, g.activexoffset }, { PHX_CAM_ACTIVE_YOFFSET, g.activeyoffset },
		{ PHX_CAM_ACTIVE_XLENGTH, g.activexlength }, { PHX_CAM_ACTIVE_YLENGTH, g.activeylength },
		{ PHX_ROI_SRC_XOFFSET, g.roisrcxoffset },    { PHX_ROI_SRC_YOFFSET, g.roisrcyoffset },
		{ PHX_ROI_XLENGTH, g.roixlength },	     { PHX_ROI_YLENGTH, g.roiylength },
		{ PHX_ROI_DST_XOFFSET, g.roidstxoffset },    { PHX_ROI_DST_YOFFSET, g.roidstyoffset },
		{ PHX_BUF_DST_XLENGTH, g.dstrowbytes },	     { PHX_BUF_DST_YLENGTH, g.dstrows },
		{ 0, 0 },
	};
	for (int i = 0; sizes[i].param; i++) {
		if (!phx_parameterset(sizes[i].param, (uint32_t)sizes[i].value, 0))
			return 0;
	}

	// With span taps each tap delivers its own frame, so four taps make four frames per buffer.
	// Other tap types give one.
	v.frames_per_buffer = htaptype == (uint32_t)PHX_CAM_HTAP_SPAN && taps > 1 ? taps : 1;
	// Diverging vertical taps start in the middle: with 1024 rows the first line is 511. Otherwise
	// it is 0.
	v.first_line = vtapdir == (uint32_t)PHX_CAM_VTAP_DIVERGE ? g.dstrows / 2 - 1 : 0;
	// A buffer with two or more frames is fetched with a different operation code than a single
	// one.
	v.buffer_get_op = v.frames_per_buffer < 2 ? (uint32_t)PHX_BUFFER_GET : 0xC0030F00u;
	return 1;
}

int myPHX::support_streamtype(const streamtype &st)
{
	if (!var)
		return 0;
	const var_myPHX &v = *var;
	const uint32_t w = (uint32_t)st.value;
	// The stream type packs its fields: the kind in bits 16 to 23, the format under 0xFC80 and the
	// bits per component in the low seven. 0x0020000A is kind 0x20, two taps, with 10 bits.
	const uint32_t kind = w >> 16 & 0xFF;
	const uint32_t format = w & 0xFC80;
	const int taps = kind_taps(kind);
	int bits = (int)(w & 0x7F);
	const bool colour = format == 0x8000 || format == 0x8800 || (format >= 0xE000 && format <= 0xFC00);
	// The limits below count whole pixels, so 0x8008 with 8 bits per colour is compared as 24.
	if (colour)
		bits *= 3;
	if (kind == 0x24 && !v.allow_tap_variant)
		return 0;
	if (is_interface_cameralink()) {
		// A Camera Link board with one channel carries up to 24 bits over one tap or 12 over each
		// of two. Two taps of 8 bits need their own permission, except for kind 0x24, which was
		// tested above.
		if (v.channel_count <= 1) {
			if (taps == 1)
				return bits <= 24 ? 1 : 0;
			if (taps == 2) {
				if (bits == 8 && kind != 0x24)
					return v.allow_2tap_8bit ? 1 : 0;
				return bits <= 12 ? 1 : 0;
			}
			return 0;
		}
		// With more channels the limits come to 48 bits in total: 48 for one tap, 24 for each of
		// two, 12 for each of four.
		if (taps == 1)
			return bits <= 48 ? 1 : 0;
		if (taps == 2)
			return bits <= 24 ? 1 : 0;
		if (taps == 4)
			return bits <= 12 ? 1 : 0;
		return 0;
	}
	if (taps != 1)
		return 0;
	if (format == 0 || format == 0x1000 || format == 0x2000)
		return bits <= v.max_bitsperpixel ? 1 : 0;
	if (format == 0x8000 || format == 0x8800) {
		// A size code makes the colours unpacked words: 12 bits each only.
		const uint32_t size = w & 0x300;
		// So 0x8A0C is accepted whatever the board's pixel limit, and 0x890C is refused.
		if (size)
			return size == 0x200 ? 1 : 0;
		return bits <= v.max_bitsperpixel ? 1 : 0;
	}
	return 0;
}

int myPHX::get_dst_hsize_unit()
{
	if (!var)
		return 0;
	int u = var->dst_hsize_unit;
	// Colour and several horizontal taps each ask for doubling, but the unit doubles once even if
	// both hold. Deca mode cancels the tap reason, not the colour one.
	if (var->colortype || (!var->horz_onetap && !var->decamode))
		u *= 2;
	return u;
}

int myPHX::get_dst_vsize_unit()
{
	return var && !var->vert_onetap ? 2 : 1;
}

int myPHX::get_hpos_unit(const streamtype &st)
{
	if (!var || is_interface_coax())
		return 0;
	// Kinds 0x20, 0x40 and 0x80 use their tap count as the unit. The other multi-tap kinds give 0,
	// except 0xA0, which gives 80 where the board allows it.
	switch ((uint32_t)st.value >> 16 & 0xFF) {
	case 0x20:
		return 2;
	case 0x40:
		return 4;
	case 0x80:
		return 8;
	case 0x24:
	case 0x28:
	case 0x2C:
	case 0x38:
	case 0x48:
	case 0x88:
		return 0;
	case 0xA0:
		return var->deca_hpos ? 80 : 0;
	default:
		return 1;
	}
}

int myPHX::get_vpos_unit()
{
	if (!var || is_interface_coax())
		return 0;
	return !var->decamode && var->vert_onetap ? 1 : 0;
}

// Names and facts

int myPHX::get_driver_version(char *buffer, int size)
{
	if (!buffer || size <= 0 || !var)
		return 0;
	buffer[0] = 0;
	uint32_t rev = var->rev_sw;
	if (!rev)
		return 0;
	// The major number is printed in decimal and the other two bytes in hex, with a 0 joined to
	// the last: 0x00021314 becomes 2.13.140.0000.
	snprintf(buffer, (size_t)size, "%d.%x.%x0.0000", (int)(rev >> 16 & 0xFF), rev >> 8 & 0xFF, rev & 0xFF);
	return 1;
}

void myPHX::getportname(char *buffer, int size)
{
	if (!buffer || size <= 0 || !var)
		return;
	if (var->port_name[0]) {
		snprintf(buffer, (size_t)size, "%s", var->port_name);
		return;
	}
	// Without a stored name, board numbers are shown one higher and position 1 has no letter.
	// Board 1 at position 2 is PHX2B here, while its identifier is PHX1B.
	const int p = var->channel_position;
	if (p >= 2 && p <= 4)
		snprintf(buffer, (size_t)size, "PHX%d%c", var->board_number + 1, (char)('A' + p - 1));
	else
		snprintf(buffer, (size_t)size, "PHX%d", var->board_number + 1);
}

void myPHX::getregentry(char *buffer, int size)
{
	if (!buffer || size <= 0 || !var)
		return;
	// Registry entries use the board number without adding one, so the same channel is 01B.
	const int p = var->channel_position;
	if (p >= 2 && p <= 4)
		snprintf(buffer, (size_t)size, "%02d%c", var->board_number, (char)('A' + p - 1));
	else
		snprintf(buffer, (size_t)size, "%02d", var->board_number);
}

const char *myPHX::get_identifier() const
{
	return var ? var->identifier : "";
}

const char *myPHX::get_modelname() const
{
	return var && var->model_name ? var->model_name : "ActiveSilicon Phoenix";
}

const char *myPHX::get_fgdevice_properties() const
{
	return var ? var->device_properties : "";
}

int myPHX::get_iPhoenix() const
{
	return var ? var->board_number + 1 : 0;
}

int myPHX::get_phx_iChannel() const
{
	return var ? var->channel_position : 0;
}

myPHX *myPHX::get_slave_myPHX() const
{
	return var ? var->slave : nullptr;
}

void myPHX::set_slave_myPHX(myPHX *slave)
{
	if (!var)
		return;
	var->slave = slave;
	// The handle is copied as it stands at this call; a null slave, or one without a record, gives
	// null.
	var->slave_handle = slave && slave->var ? slave->var->phx_handle : nullptr;
}

int myPHX::is_slave_channel() const
{
	return var ? var->is_slave : 0;
}

void myPHX::set_slave_channel(int flag)
{
	if (var)
		var->is_slave = flag;
}

int myPHX::get_countofchannel() const
{
	return var ? var->channel_count : 0;
}

int myPHX::has_2nd_channel() const
{
	return var && var->channel_count > 1 ? 1 : 0;
}

int myPHX::get_max_bitsperpixel() const
{
	return var ? var->max_bitsperpixel : 0;
}

uint32_t myPHX::get_max_input_pixelrate() const
{
	return var ? var->max_input_pixelrate : 0;
}

uint32_t myPHX::get_max_output_datarate() const
{
	return var ? var->max_output_datarate : 0;
}

// Returns the matching bits and not 0 or 1, so callers that want a flag must convert it, as the
// interface tests below do.
int myPHX::query_support_inputtype(int bits) const
{
	return var ? var->input_type & bits : 0;
}

int myPHX::is_interface_cameralink() const
{
	return query_support_inputtype(0x1F) ? 1 : 0;
}

int myPHX::is_interface_lvds() const
{
	return query_support_inputtype(0x1000) ? 1 : 0;
}

int myPHX::is_interface_coax() const
{
	return query_support_inputtype(0x8000) ? 1 : 0;
}

int myPHX::is_prefer_dst_y12() const
{
	return query_support_inputtype(0x800) ? 1 : 0;
}

int myPHX::is_support_dual_2stream() const
{
	return var ? var->dual_2stream : 0;
}

int myPHX::is_triggerpolarity_negonly() const
{
	return var ? var->trigger_negonly : 0;
}

int myPHX::is_support_framebundle() const
{
	return var ? var->framebundle : 0;
}

int myPHX::is_support_cxp_mono12p() const
{
	return var ? var->cxp_mono12p : 0;
}

int myPHX::is_firmware_mismatch() const
{
	return var ? var->firmware_mismatch : 0;
}

// Needs both a board that does not rule mirroring out and an interface other than CoaXPress.
int myPHX::is_support_outputdata_orientation_mirror() const
{
	return var && !var->no_output_mirror && !is_interface_coax() ? 1 : 0;
}

int myPHX::is_support_timestamp() const
{
	return var ? var->timestamp_support : 0;
}

int myPHX::is_support_notify_coaxmissorder() const
{
	return var ? var->cxp_order_notify : 0;
}

int myPHX::is_support_recover_coaxmissorder_by_restart() const
{
	return var ? var->cxp_order_restart : 0;
}

// Switches

int myPHX::set_onetap(int horizontal, int vertical)
{
	if (var) {
		var->horz_onetap = horizontal;
		var->vert_onetap = vertical;
	}
	return 1;
}

int myPHX::is_horz_onetap() const
{
	return var ? var->horz_onetap : 0;
}

int myPHX::is_vert_onetap() const
{
	return var ? var->vert_onetap : 0;
}

int myPHX::set_colortype(int flag)
{
	if (var)
		var->colortype = flag;
	return 1;
}

int myPHX::set_decamode(int flag)
{
	if (var)
		var->decamode = flag;
	return 1;
}

int myPHX::is_decamode() const
{
	return var ? var->decamode : 0;
}

// Takes effect at the next set_imagegeometry, which reads the flag when it works out the shift.
int myPHX::use_bitdepth_alignment_msb(int flag)
{
	if (var)
		var->msb_alignment = flag;
	return 1;
}

int myPHX::trust_datavalid_signal(int flag)
{
	if (var)
		var->trust_datavalid = flag;
	return 1;
}

int myPHX::set_luttable(uint16_t *table)
{
	if (var) {
		// Marks that a choice was made, even for a null table, so turning the LUT off differs from
		// not having set it. The pointer is stored without a copy, so the table must outlive its
		// use.
		var->lut_given = 1;
		var->lut_table = table;
		var->lut_on = table ? 1 : 0;
	}
	return 1;
}

int myPHX::set_captflag_control(int value)
{
	if (var)
		var->captflag_control = value;
	return 1;
}

int myPHX::is_use_bypasslut() const
{
	// The bypass starts at four taps, counted from the last geometry. A new record has one tap, so
	// before any geometry the answer is 0.
	return var && var->lut_bypass_over3taps && var->taps > 3 ? 1 : 0;
}
