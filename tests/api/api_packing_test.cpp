// Every exported function that reaches a device or the module's proxy, called
// through its public prototype: the message the camera module receives (id,
// integer parameter, structure, byte count, extra word and handle) and the
// result convention of its interface.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <vector>

#include "capi_layout.h"
#include "fronttree.h"

namespace {

// Drives the library through a table: a row holds one call and the message expected from it, and
// the main test plays the row against three prepared module answers. Before a call the answer is
// set for the row's message id, the recording is cleared and a new Ctx supplies the arguments.
// Afterwards the one recorded message is compared with the row, by address where the caller's
// memory is passed on and by content where the library builds the data itself. The fixture has to
// initialise the library and open a device first, because the stored handle goes into the calls.
// Separate tests cover the size rule of zelowait_open, the stored error code and the record layout
// seen from C.
enum DataKind { D_NULL, D_BUF, D_BUF2, D_TEXT, D_REC, D_I32, D_F64, D_NAMEQ, D_VTQ };
// X_VAL and X_HANDLE both compare the extra word with the number in the row. X_BUF2 cannot name a
// number in the table, because the address exists only once the Ctx of the call does.
enum ExtraKind { X_VAL, X_BUF2, X_TEXT, X_HANDLE };
// Picks which module object the message must arrive at, and whether it must be flagged as a proxy
// message.
enum HandleKind { H_DEVICE, H_PROXY };
// How the module's answer becomes the function's result. C_BOOL gives 0 for a negative answer and
// 1 otherwise, C_CODE passes the answer through, and C_NAME passes it through but cuts values
// above 1 down to 1.
enum Conv { C_BOOL, C_CODE, C_NAME };

// Arguments for one call. The buffers are separate members, so an address found in the message
// tells which argument the library put there. The byte arrays are aligned to 8 because the rows
// cast them to double, pointer and record types.
struct Ctx {
	HZELO h = nullptr;
	alignas(8) uint8_t buf[64] = {};
	alignas(8) uint8_t buf2[64] = {};
	char text[32] = {};
	// Stands in for whichever record type a row casts it to; prepare() writes its leading size
	// field, and 48 of the 64 bytes are announced as used.
	alignas(8) uint8_t rec[64] = {};
	ZELOPROP_VALUETEXT vt {};
	// Filled by the zelowait_open row itself, since the device handle travels inside this record
	// and not as an argument. That row leaves the size at 0 and still expects 24 bytes to be sent.
	ZELOWAIT_OPEN wopen {};
	// Recognisable numbers, not opened handles: the calls only have to carry them into the extra
	// word. The rows repeat the same literals, so a change here must be made there too.
	HZELOWAIT hwait = reinterpret_cast<HZELOWAIT>(0x5A5A10);
	HZELOREC hrec = reinterpret_cast<HZELOREC>(0x6B6B20);
};

struct Row {
	const char *name;
	// Runs the call on the Ctx it is given, so the addresses compared later belong to that same
	// Ctx.
	std::function<int32_t(FrontTree &, Ctx &)> call;
	// Also the key under which the prepared answer is set, so a wrong id here makes the result
	// check fail along with the id check.
	int32_t id;
	// Signed on purpose of the comparison: zelocap_start sends -1 and the row expects -1 back.
	int32_t param;
	DataKind data;
	// Holds integers as well as doubles; the small whole numbers used by D_I32 rows convert back
	// exactly.
	double value; // D_I32 / D_F64
	// The count the message announces, which need not match the data pointer: a null pointer given
	// to zelo_getnextpropertyid still goes with 4 bytes, while zelodev_getcapability with null
	// goes with 0.
	int32_t bytes;
	ExtraKind extrakind;
	intptr_t extra;
	HandleKind handle;
	Conv conv;
};

// Wraps the call in a lambda so that its arguments are evaluated when the row is played, not when
// the table is built. The variable argument list lets a row write the call's arguments with their
// commas.
#define CALL(f, ...) [](FrontTree &ft, Ctx &c) -> int32_t { (void)c; return FN(ft, f)(__VA_ARGS__); }

// Property id shared by the rows and by prepare(). It differs from the 0x1234 placed in buf, so an
// id passed by value cannot be confused with one read through a pointer.
const int32_t PROP = 0x1F0110;

// Functions may share a message id, as zelobuf_lockframe and zelobuf_getdata do with 0x2448, so
// the id does not identify a row; the name does. The literal sizes 24 and 40 assume 8-byte
// pointers.
std::vector<Row> rows()
{
	// Arguments do not land in the same slot for each function. zelo_lockusermemory and
	// zelo_unlockusermemory share 0x2106 and differ by parameter 1 or 0, with the 4096 in the
	// extra word and a byte count of 0. zelo_wait puts its 250 in the parameter and the second
	// pointer in the extra word. zelo_showpanel forwards neither its pointer nor its 3, whereas
	// zelodev_showpanel sends its 2 as the parameter. The close rows are followed by rows using
	// the same handle, which must still reach the device.
	return {
		// old interface, device functions
		{ "zelo_close", CALL(zelo_close, c.h), 0x1304, 0, D_NULL, 0, 0, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_getstring", CALL(zelo_getstring, c.h, 0x4000104, c.text, 32), 0x1314, 0x4000104, D_TEXT, 0, 32, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_getcapability", CALL(zelo_getcapability, c.h, (uint32_t *)c.buf, 3), 0x130A, 3, D_BUF, 0, 4, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_getbitssize", CALL(zelo_getbitssize, c.h, (ZELO_SIZE *)c.buf), 0x1308, 0, D_BUF, 0, 8, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_getbitssizeex", CALL(zelo_getbitssizeex, c.h, (ZELO_SIZE *)c.buf), 0x1308, 0, D_BUF, 0, 8, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_getbitstype", CALL(zelo_getbitstype, c.h, (int32_t *)c.buf), 0x1309, 0, D_BUF, 0, 4, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_getdatasize", CALL(zelo_getdatasize, c.h, (ZELO_SIZE *)c.buf), 0x130D, 0, D_BUF, 0, 8, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_getdatasizeex", CALL(zelo_getdatasizeex, c.h, (ZELO_SIZE *)c.buf), 0x130D, 0, D_BUF, 0, 8, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_getdatatype", CALL(zelo_getdatatype, c.h, (int32_t *)c.buf), 0x130E, 0, D_BUF, 0, 4, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_setbitstype", CALL(zelo_setbitstype, c.h, 4), 0x1323, 0, D_I32, 4, 4, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_setdatatype", CALL(zelo_setdatatype, c.h, 2), 0x1324, 0, D_I32, 2, 4, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_queryupdate", CALL(zelo_queryupdate, c.h, (uint32_t *)c.buf, 9), 0x131E, 0, D_BUF, 0, 4, X_VAL, 9, H_DEVICE, C_BOOL },
		{ "zelo_getbinning", CALL(zelo_getbinning, c.h, (int32_t *)c.buf), 0x1307, 0, D_BUF, 0, 4, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_getexposuretime", CALL(zelo_getexposuretime, c.h, (double *)c.buf), 0x130F, 0, D_BUF, 0, 8, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_gettriggermode", CALL(zelo_gettriggermode, c.h, (int32_t *)c.buf), 0x1316, 0, D_BUF, 0, 4, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_gettriggerpolarity", CALL(zelo_gettriggerpolarity, c.h, (int32_t *)c.buf), 0x1317, 0, D_BUF, 0, 4, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_setbinning", CALL(zelo_setbinning, c.h, 2), 0x1320, 0, D_I32, 2, 4, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_setexposuretime", CALL(zelo_setexposuretime, c.h, 0.5), 0x1325, 0, D_F64, 0.5, 8, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_settriggermode", CALL(zelo_settriggermode, c.h, 6), 0x1326, 0, D_I32, 6, 4, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_settriggerpolarity", CALL(zelo_settriggerpolarity, c.h, 1), 0x1327, 0, D_I32, 1, 4, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_lockusermemory", CALL(zelo_lockusermemory, c.h, c.buf, 4096), 0x2106, 1, D_BUF, 0, 0, X_VAL, 4096, H_DEVICE, C_BOOL },
		{ "zelo_unlockusermemory", CALL(zelo_unlockusermemory, c.h, c.buf, 4096), 0x2106, 0, D_BUF, 0, 0, X_VAL, 4096, H_DEVICE, C_BOOL },
		{ "zelo_precapture", CALL(zelo_precapture, c.h, 3), 0x131D, 3, D_NULL, 0, 0, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_getdatarange", CALL(zelo_getdatarange, c.h, (int32_t *)c.buf, (int32_t *)c.buf2), 0x130C, 0, D_BUF, 0, 4, X_BUF2, 0, H_DEVICE, C_BOOL },
		{ "zelo_getdataframebytes", CALL(zelo_getdataframebytes, c.h, (int32_t *)c.buf), 0x130B, 0, D_BUF, 0, 4, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_allocframe", CALL(zelo_allocframe, c.h, 7), 0x1301, 7, D_NULL, 0, 0, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_getframecount", CALL(zelo_getframecount, c.h, (int32_t *)c.buf), 0x1310, 0, D_BUF, 0, 4, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_capture", CALL(zelo_capture, c.h), 0x1303, 0, D_NULL, 0, 0, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_idle", CALL(zelo_idle, c.h), 0x1318, 0, D_NULL, 0, 0, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_wait", CALL(zelo_wait, c.h, (uint32_t *)c.buf, 250, c.buf2), 0x132C, 250, D_BUF, 0, 4, X_BUF2, 0, H_DEVICE, C_BOOL },
		{ "zelo_getstatus", CALL(zelo_getstatus, c.h, (int32_t *)c.buf), 0x1313, 0, D_BUF, 0, 4, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_gettransferinfo", CALL(zelo_gettransferinfo, c.h, (int32_t *)c.buf, (int32_t *)c.buf2), 0x1315, 0, D_BUF, 0, 4, X_BUF2, 0, H_DEVICE, C_BOOL },
		{ "zelo_freeframe", CALL(zelo_freeframe, c.h), 0x1306, 0, D_NULL, 0, 0, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_attachbuffer", CALL(zelo_attachbuffer, c.h, (void **)c.buf, 24), 0x1302, 0, D_BUF, 0, 24, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_releasebuffer", CALL(zelo_releasebuffer, c.h), 0x131F, 0, D_NULL, 0, 0, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_lockdata", CALL(zelo_lockdata, c.h, (void **)c.buf, (int32_t *)c.buf2, 5), 0x131B, 5, D_BUF, 0, sizeof(void *), X_BUF2, 0, H_DEVICE, C_BOOL },
		{ "zelo_lockbits", CALL(zelo_lockbits, c.h, (uint8_t **)c.buf, (int32_t *)c.buf2, 6), 0x131A, 6, D_BUF, 0, sizeof(void *), X_BUF2, 0, H_DEVICE, C_BOOL },
		{ "zelo_unlockdata", CALL(zelo_unlockdata, c.h), 0x132B, 0, D_NULL, 0, 0, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_unlockbits", CALL(zelo_unlockbits, c.h), 0x132A, 0, D_NULL, 0, 0, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_setbitsinputlutrange", CALL(zelo_setbitsinputlutrange, c.h, 4095, 12), 0x1321, 4095, D_NULL, 0, 0, X_VAL, 12, H_DEVICE, C_BOOL },
		{ "zelo_setbitsoutputlutrange", CALL(zelo_setbitsoutputlutrange, c.h, 200, 10), 0x1322, 200, D_NULL, 0, 0, X_VAL, 10, H_DEVICE, C_BOOL },
		{ "zelo_showpanel", CALL(zelo_showpanel, c.h, c.buf, 3), 0x1328, 0, D_NULL, 0, 0, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_extended", CALL(zelo_extended, c.h, 0x2081, c.buf, 12), 0x2081, 0, D_BUF, 0, 12, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_firetrigger", CALL(zelo_firetrigger, c.h), 0x132D, 0, D_NULL, 0, 0, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_getpropertyattr", CALL(zelo_getpropertyattr, c.h, (ZELOPROP_ATTR *)c.rec), 0x2040, 0, D_REC, 0, 48, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_getpropertyvalue", CALL(zelo_getpropertyvalue, c.h, PROP, (double *)c.buf), 0x2041, PROP, D_BUF, 0, 8, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_setpropertyvalue", CALL(zelo_setpropertyvalue, c.h, PROP, 2.5), 0x2042, PROP, D_F64, 2.5, 8, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_setgetpropertyvalue", CALL(zelo_setgetpropertyvalue, c.h, PROP, (double *)c.buf, 2), 0x2043, PROP, D_BUF, 0, 8, X_VAL, 2, H_DEVICE, C_BOOL },
		{ "zelo_querypropertyvalue", CALL(zelo_querypropertyvalue, c.h, PROP, (double *)c.buf, 1), 0x2044, PROP, D_BUF, 0, 8, X_VAL, 1, H_DEVICE, C_BOOL },
		{ "zelo_getpropertyvaluetext", CALL(zelo_getpropertyvaluetext, c.h, &c.vt), 0x2045, 0, D_VTQ, 0, 40, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_getpropertyname", CALL(zelo_getpropertyname, c.h, PROP, c.text, 32), 0x2046, 0, D_NAMEQ, 0, 24, X_VAL, 0, H_DEVICE, C_BOOL },
		{ "zelo_getnextpropertyid", CALL(zelo_getnextpropertyid, c.h, (int32_t *)c.buf, 3), 0x2047, 0x1234, D_BUF, 0, 4, X_VAL, 3, H_DEVICE, C_BOOL },
		{ "zelo_getnextpropertyid(null)", CALL(zelo_getnextpropertyid, c.h, nullptr, 0), 0x2047, 0, D_NULL, 0, 4, X_VAL, 0, H_DEVICE, C_BOOL },

		// current interface, device functions
		{ "zelodev_close", CALL(zelodev_close, c.h), 0x2414, 0, D_NULL, 0, 0, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zelodev_showpanel", CALL(zelodev_showpanel, c.h, 2), 0x2415, 2, D_NULL, 0, 0, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zelodev_getcapability", CALL(zelodev_getcapability, c.h, (ZELODEV_CAPABILITY *)c.rec), 0x2416, 0, D_REC, 0, 48, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zelodev_getcapability(null)", CALL(zelodev_getcapability, c.h, nullptr), 0x2416, 0, D_NULL, 0, 0, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zelodev_getstring", CALL(zelodev_getstring, c.h, (ZELODEV_STRING *)c.rec), 0x2417, 0, D_REC, 0, 48, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zelodev_setdata", CALL(zelodev_setdata, c.h, (ZELODATA_HDR *)c.rec), 0x2480, 0, D_REC, 0, 48, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zelodev_getdata", CALL(zelodev_getdata, c.h, (ZELODATA_HDR *)c.rec), 0x2481, 0, D_REC, 0, 48, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zeloprop_getattr", CALL(zeloprop_getattr, c.h, (ZELOPROP_ATTR *)c.rec), 0x2420, 0, D_REC, 0, 48, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zeloprop_getvalue", CALL(zeloprop_getvalue, c.h, PROP, (double *)c.buf), 0x2421, PROP, D_BUF, 0, 8, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zeloprop_setvalue", CALL(zeloprop_setvalue, c.h, PROP, 2.5), 0x2422, PROP, D_F64, 2.5, 8, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zeloprop_setgetvalue", CALL(zeloprop_setgetvalue, c.h, PROP, (double *)c.buf, 4), 0x2423, PROP, D_BUF, 0, 8, X_VAL, 4, H_DEVICE, C_CODE },
		{ "zeloprop_queryvalue", CALL(zeloprop_queryvalue, c.h, PROP, (double *)c.buf, 5), 0x2424, PROP, D_BUF, 0, 8, X_VAL, 5, H_DEVICE, C_CODE },
		{ "zeloprop_getnextid", CALL(zeloprop_getnextid, c.h, (int32_t *)c.buf, 1), 0x2425, 0x1234, D_BUF, 0, 4, X_VAL, 1, H_DEVICE, C_CODE },
		{ "zeloprop_getname", CALL(zeloprop_getname, c.h, PROP, c.text, 32), 0x2426, 0, D_NAMEQ, 0, 24, X_VAL, 0, H_DEVICE, C_NAME },
		{ "zeloprop_getvaluetext", CALL(zeloprop_getvaluetext, c.h, &c.vt), 0x2427, 0, D_VTQ, 0, 40, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zeloprop_getvaluetext(null)", CALL(zeloprop_getvaluetext, c.h, nullptr), 0x2427, 0, D_NULL, 0, 0, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zelobuf_alloc", CALL(zelobuf_alloc, c.h, 10), 0x2441, 10, D_NULL, 0, 0, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zelobuf_attach", CALL(zelobuf_attach, c.h, (ZELOBUF_ATTACH *)c.rec), 0x2442, 0, D_REC, 0, 48, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zelobuf_release", CALL(zelobuf_release, c.h, 1), 0x2443, 1, D_NULL, 0, 0, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zelobuf_lockphysical", CALL(zelobuf_lockphysical, c.h, c.buf, 77), 0x2444, 0, D_BUF, 0, 0, X_VAL, 77, H_DEVICE, C_CODE },
		{ "zelobuf_unlockphysical", CALL(zelobuf_unlockphysical, c.h, c.buf, 78), 0x2445, 0, D_BUF, 0, 0, X_VAL, 78, H_DEVICE, C_CODE },
		{ "zelobuf_setlut", CALL(zelobuf_setlut, c.h, c.rec), 0x2446, 0, D_REC, 0, 48, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zelobuf_lockframe", CALL(zelobuf_lockframe, c.h, (ZELOBUF_FRAME *)c.rec), 0x2448, 0, D_REC, 0, 48, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zelobuf_getdata", CALL(zelobuf_getdata, c.h, (ZELOBUF_FRAME *)c.rec), 0x2448, 0, D_REC, 0, 48, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zelobuf_copyframe", CALL(zelobuf_copyframe, c.h, (ZELOBUF_FRAME *)c.rec), 0x2449, 0, D_REC, 0, 48, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zelobuf_copydata", CALL(zelobuf_copydata, c.h, (ZELOBUF_FRAME *)c.rec), 0x2449, 0, D_REC, 0, 48, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zelobuf_copymetadata", CALL(zelobuf_copymetadata, c.h, (ZELO_METADATAHDR *)c.rec), 0x2450, 0, D_REC, 0, 48, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zelocap_status", CALL(zelocap_status, c.h, (int32_t *)c.buf), 0x2460, 0, D_BUF, 0, 4, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zelocap_start", CALL(zelocap_start, c.h, -1), 0x2461, -1, D_NULL, 0, 0, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zelocap_stop", CALL(zelocap_stop, c.h), 0x2462, 0, D_NULL, 0, 0, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zelocap_firetrigger", CALL(zelocap_firetrigger, c.h, 0), 0x2465, 0, D_NULL, 0, 0, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zelocap_record", CALL(zelocap_record, c.h, c.hrec), 0x2468, 0, D_NULL, 0, 0, X_HANDLE, 0x6B6B20, H_DEVICE, C_CODE },
		{ "zelocap_transferinfo", CALL(zelocap_transferinfo, c.h, (ZELOCAP_TRANSFERINFO *)c.rec), 0x246F, 0, D_REC, 0, 48, X_VAL, 0, H_DEVICE, C_CODE },
		{ "zelowait_open", [](FrontTree &ft, Ctx &c) -> int32_t { c.wopen.size = 0; c.wopen.hzelo = c.h; return FN(ft, zelowait_open)(&c.wopen); },
		  0x2418, 0, D_NULL, 0, 24, X_VAL, 0, H_DEVICE, C_CODE },

		// wait and recording functions: to the module's proxy object
		{ "zelowait_close", CALL(zelowait_close, c.hwait), 0x24F2, 0, D_NULL, 0, 0, X_HANDLE, 0x5A5A10, H_PROXY, C_CODE },
		{ "zelowait_start", CALL(zelowait_start, c.hwait, (ZELOWAIT_START *)c.rec), 0x24F3, 0, D_REC, 0, 48, X_HANDLE, 0x5A5A10, H_PROXY, C_CODE },
		{ "zelowait_abort", CALL(zelowait_abort, c.hwait), 0x24F4, 0, D_NULL, 0, 0, X_HANDLE, 0x5A5A10, H_PROXY, C_CODE },
		{ "zelorec_close", CALL(zelorec_close, c.hrec), 0x24C3, 0, D_NULL, 0, 0, X_HANDLE, 0x6B6B20, H_PROXY, C_CODE },
		{ "zelorec_resume", CALL(zelorec_resume, c.hrec), 0x24C5, 0, D_NULL, 0, 0, X_HANDLE, 0x6B6B20, H_PROXY, C_CODE },
		{ "zelorec_pause", CALL(zelorec_pause, c.hrec), 0x24C6, 0, D_NULL, 0, 0, X_HANDLE, 0x6B6B20, H_PROXY, C_CODE },
		{ "zelorec_lockframe", CALL(zelorec_lockframe, c.hrec, (ZELOREC_FRAME *)c.rec), 0x24C8, 0, D_REC, 0, 48, X_HANDLE, 0x6B6B20, H_PROXY, C_CODE },
		{ "zelorec_getdata", CALL(zelorec_getdata, c.hrec, (ZELOREC_FRAME *)c.rec), 0x24C8, 0, D_REC, 0, 48, X_HANDLE, 0x6B6B20, H_PROXY, C_CODE },
		{ "zelorec_copyframe", CALL(zelorec_copyframe, c.hrec, (ZELOREC_FRAME *)c.rec), 0x24C9, 0, D_REC, 0, 48, X_HANDLE, 0x6B6B20, H_PROXY, C_CODE },
		{ "zelorec_copydata", CALL(zelorec_copydata, c.hrec, (ZELOREC_FRAME *)c.rec), 0x24C9, 0, D_REC, 0, 48, X_HANDLE, 0x6B6B20, H_PROXY, C_CODE },
		{ "zelorec_writeuserdata", CALL(zelorec_writeuserdata, c.hrec, (ZELO_USERDATA *)c.rec), 0x24CA, 0, D_REC, 0, 48, X_HANDLE, 0x6B6B20, H_PROXY, C_CODE },
		{ "zelorec_status", CALL(zelorec_status, c.hrec, (ZELOREC_STATUS *)c.rec), 0x24CB, 0, D_REC, 0, 48, X_HANDLE, 0x6B6B20, H_PROXY, C_CODE },
		{ "zelorec_getuserdata", CALL(zelorec_getuserdata, c.hrec, (ZELO_USERDATA *)c.rec), 0x24CC, 0, D_REC, 0, 48, X_HANDLE, 0x6B6B20, H_PROXY, C_CODE },
		{ "zelorec_copymetadata", CALL(zelorec_copymetadata, c.hrec, (ZELO_METADATAHDR *)c.rec), 0x24CE, 0, D_REC, 0, 48, X_HANDLE, 0x6B6B20, H_PROXY, C_CODE },
		{ "zelorec_writemetadata", CALL(zelorec_writemetadata, c.hrec, (ZELO_METADATAHDR *)c.rec), 0x24CF, 0, D_REC, 0, 48, X_HANDLE, 0x6B6B20, H_PROXY, C_CODE },
		{ "zelorec_lockmetadata", CALL(zelorec_lockmetadata, c.hrec, (ZELO_METADATAHDR *)c.rec), 0x24D0, 0, D_REC, 0, 48, X_HANDLE, 0x6B6B20, H_PROXY, C_CODE },
		{ "zelorec_copymetadatablock", CALL(zelorec_copymetadatablock, c.hrec, (ZELO_METADATABLOCKHDR *)c.rec), 0x24D1, 0, D_REC, 0, 48, X_HANDLE, 0x6B6B20, H_PROXY, C_CODE },
		{ "zelorec_lockmetadatablock", CALL(zelorec_lockmetadatablock, c.hrec, (ZELO_METADATABLOCKHDR *)c.rec), 0x24D2, 0, D_REC, 0, 48, X_HANDLE, 0x6B6B20, H_PROXY, C_CODE },
	};
}

// Gives each test its own library tree with a device open, as googletest builds a new fixture
// object for each test.
class Packing : public ::testing::Test
{
protected:
	// A failed ASSERT here is fatal, so googletest skips the test body and no test runs with a
	// null handle.
	void SetUp() override
	{
		ZELOAPI_INIT init {};
		// The records carry their own size, which is filled in before the call; the rest stays
		// zero.
		init.size = sizeof(init);
		ASSERT_EQ(FN(ft, zeloapi_init)(&init), 1);
		// Opening comes after zeloapi_init has succeeded.
		ZELODEV_OPEN open {};
		open.size = sizeof(open);
		ASSERT_EQ(FN(ft, zelodev_open)(&open), 1);
		ASSERT_NE(open.hzelo, nullptr);
		h = open.hzelo;
	}

	FrontTree ft;
	HZELO h = nullptr;
};

// Puts known input into a new Ctx. The values written here are the ones the table and the checks
// expect, so they have to change together.
void prepare(Ctx &c, HZELO h)
{
	memset(c.rec, 0, sizeof(c.rec));
	// Rows that cast rec to quite different record types all expect 48 bytes, so the count must
	// come from this field and not from the size of the type.
	int32_t size = 48;
	memcpy(c.rec, &size, 4);
	// Input for the functions that step to the next property id: they read the current id through
	// the pointer and send it as the integer parameter, so those rows expect 0x1234 there. Other
	// functions taking buf pass on only its address.
	int32_t prop = 0x1234;
	memcpy(c.buf, &prop, 4);
	c.h = h;
	c.vt = ZELOPROP_VALUETEXT {};
	c.vt.size = sizeof(c.vt);
	c.vt.iProp = PROP;
	c.vt.value = 3.75;
	// The text address and its 32 bytes must come out again in the repacked request checked under
	// D_VTQ.
	c.vt.text = c.text;
	c.vt.textbytes = 32;
}

TEST_F(Packing, EveryFunctionPacksItsRowAndAnswersByItsInterface)
{
	// The handle in a message is checked against the module's own object addresses, not against
	// the h that the application holds.
	void *device = ft.rec<frontrec_address_fn>("frontrec_device")(0);
	void *proxy = ft.rec<frontrec_address_fn>("frontrec_proxy")(0);
	auto set_answer = ft.rec<frontrec_set_answer_fn>("frontrec_set_answer");

	// The loop keeps the returned vector alive until it ends, so the row references stay valid.
	for (const Row &row : rows()) {
		SCOPED_TRACE(row.name);
		// One answer above 1, one zero and one with the top bit set, which is negative as int32_t.
		// Together they separate the three conventions: 7, 0 and the error give 1, 1, 0 for
		// C_BOOL, come back unchanged for C_CODE, and give 1, 0 and the error for C_NAME.
		for (int32_t answer : { 7, 0, (int32_t)0x80000103 }) {
			// A new Ctx for each answer keeps anything written during one call out of the next.
			Ctx c;
			prepare(c, h);
			set_answer(row.id, answer);
			// Cleared right before the call, so that the count below covers this call alone.
			ft.recClear();
			int32_t result = row.call(ft, c);
			// Put back to 1 before the checks, because a failing ASSERT_EQ leaves the whole test
			// at once and would skip any later reset. Rows sharing the id also start from the same
			// state.
			set_answer(row.id, 1);

			switch (row.conv) {
			// Zero counts as success here: only a negative answer turns into 0.
			case C_BOOL: EXPECT_EQ(result, answer < 0 ? 0 : 1); break;
			case C_CODE: EXPECT_EQ(result, answer); break;
			// The answer 7 must come back as 1, while 0 and negative codes are left alone.
			case C_NAME: EXPECT_EQ(result, answer > 1 ? 1 : answer); break;
			}
			// Fatal, because recAt(0) needs a recorded message. Exactly one is required, so a
			// function that sent a second message would fail too.
			ASSERT_EQ(ft.recCount(), 1);
			frontrec_msg m = ft.recAt(0);
			EXPECT_EQ(m.id, row.id);
			EXPECT_EQ(m.param, row.param);
			EXPECT_EQ(m.bytes, row.bytes);
			EXPECT_EQ(m.handle, row.handle == H_PROXY ? proxy : device);
			EXPECT_EQ(m.proxy, row.handle == H_PROXY ? 1 : 0);
			switch (row.extrakind) {
			case X_VAL: case X_HANDLE: EXPECT_EQ(m.extra, row.extra); break;
			// The Ctx is still alive here, so its address can be compared after the call has
			// returned.
			case X_BUF2: EXPECT_EQ(m.extra, reinterpret_cast<intptr_t>(c.buf2)); break;
			case X_TEXT: EXPECT_EQ(m.extra, reinterpret_cast<intptr_t>(c.text)); break;
			}
			switch (row.data) {
			case D_NULL:
				// The zelowait_open row is marked D_NULL although its message carries the caller's
				// own record. Without this exception by id the row would be expected to send a
				// null pointer.
				if (row.id == 0x2418)
					EXPECT_EQ(m.data, &c.wopen);
				else
					EXPECT_EQ(m.data, nullptr);
				break;
			case D_BUF: EXPECT_EQ(m.data, c.buf); break;
			case D_BUF2: EXPECT_EQ(m.data, c.buf2); break;
			case D_TEXT: EXPECT_EQ(m.data, c.text); break;
			case D_REC: EXPECT_EQ(m.data, c.rec); break;
			// The function got its number by value, so the test has no address to compare; the
			// recorded bytes are read instead. For zelo_setbinning with 2 they must form the
			// int32_t 2.
			case D_I32: {
				int32_t v;
				memcpy(&v, m.content, 4);
				EXPECT_EQ(v, static_cast<int32_t>(row.value));
				break;
			}
			case D_F64: {
				double v;
				memcpy(&v, m.content, 8);
				// Exact comparison is fine, since 0.5 and 2.5 have exact binary forms and the
				// value is only copied.
				EXPECT_EQ(v, row.value);
				break;
			}
			// The application passes id, text pointer and length as separate arguments, and the
			// library packs them into one request record. The integer parameter of the message
			// stays 0, as the id travels inside the record.
			case D_NAMEQ: {
				_ZELOPARAM_PROPERTYNAME q;
				memcpy(&q, m.content, sizeof(q));
				EXPECT_EQ(q.iProp, PROP);
				EXPECT_EQ(q.reserved, 0);
				// The text pointer is the caller's own, so the name is to be written straight into
				// the application's buffer.
				EXPECT_EQ(q.text, c.text);
				EXPECT_EQ(q.textbytes, 32);
				break;
			}
			// The caller's record is not forwarded as it is: its fields are repacked into a
			// different record of 40 bytes.
			case D_VTQ: {
				_ZELOPARAM_PROPERTYVALUETEXT q;
				memcpy(&q, m.content, sizeof(q));
				EXPECT_EQ(q.iProp, PROP);
				// Points at the value field inside the caller's record and not at a copy, so
				// whatever is written through it reaches the application.
				EXPECT_EQ(q.pValue, &c.vt.value);
				EXPECT_EQ(q.valuebytes, 8);
				EXPECT_EQ(q.text, c.text);
				EXPECT_EQ(q.textbytes, 32);
				break;
			}
			}
		}
	}
}

TEST_F(Packing, WaitOpenRecordSizeAndHandle)
{
	auto wait_open = FN(ft, zelowait_open);
	void *device = ft.rec<frontrec_address_fn>("frontrec_device")(0);
	// A size of 0 is replaced by the record's real size, while a nonzero size is sent as given,
	// even when it is larger than the record type, as with 32.
	struct {
		int32_t size;
		int32_t sent;
	} cases[] = { { 0, (int32_t)sizeof(ZELOWAIT_OPEN) }, { 24, 24 }, { 32, 32 } };
	for (auto &tc : cases) {
		// Two records in a row, so that the announced 32 bytes are backed by real memory behind
		// the first record.
		ZELOWAIT_OPEN rec[2] {};
		rec[0].size = tc.size;
		rec[0].hzelo = h;
		ft.recClear();
		EXPECT_EQ(wait_open(rec), 1);
		ASSERT_EQ(ft.recCount(), 1);
		EXPECT_EQ(ft.recAt(0).bytes, tc.sent);
		EXPECT_EQ(ft.recAt(0).handle, device);
	}
	// A null record goes with the null handle, which names no device message.
	ft.recClear();
	EXPECT_EQ(wait_open(nullptr), (int32_t)0x80000807);
	// With no message recorded, the code above comes from the library itself and not from a module
	// answer.
	EXPECT_EQ(ft.recCount(), 0);
}

TEST_F(Packing, LastErrorAnswersTheStoredCodeNotABool)
{
	auto set_answer = ft.rec<frontrec_set_answer_fn>("frontrec_set_answer");
	auto getlasterror = FN(ft, zelo_getlasterror);
	// The id is the one zelo_getbinning sends, and the code differs from the one used in the table
	// test.
	set_answer(0x1307, (int32_t)0x80000821);
	int32_t bin = 0;
	// The old interface reduces the failure to 0, so the code itself can be learned only through
	// zelo_getlasterror.
	EXPECT_EQ(FN(ft, zelo_getbinning)(h, &bin), 0);
	// Called with no text buffer; the code comes back as the result, without being turned into 0
	// or 1 as elsewhere in the old interface.
	EXPECT_EQ(getlasterror(h, nullptr, 0), (int32_t)0x80000821);
	// A later success leaves the code in place.
	set_answer(0x1307, 1);
	// Success does not reset the stored code, so an application has to look at the function's own
	// result first and ask for the code only after a 0.
	EXPECT_EQ(FN(ft, zelo_getbinning)(h, &bin), 1);
	EXPECT_EQ(getlasterror(h, nullptr, 0), (int32_t)0x80000821);
}

// An application may compile the public headers as C: it must get the
// records the library reads, the unaligned extra word of ZELOMSG included.
TEST(PublicHeaders, CSeesTheLayoutOfTheLibrary)
{
	// Expands the shared row list with this file's C++ view of the headers; the null name marks
	// the end.
	const capi_layout_row cpp[] = { LAYOUT_ROWS(LAYOUT_ROW) { nullptr, 0 } };
	const capi_layout_row *c = capi_layout_rows();
	// Declared outside the loop because its final value is needed to check where the other table
	// ends.
	size_t i = 0;
	for (; cpp[i].name; i++) {
		SCOPED_TRACE(cpp[i].name);
		// Stops before reading past the end if the other table is shorter. Rows are paired by
		// position, and only their values are compared.
		ASSERT_NE(c[i].name, nullptr);
		EXPECT_EQ(c[i].value, cpp[i].value);
	}
	// Both tables must end at the same index, or the other one has rows that were not compared.
	EXPECT_EQ(c[i].name, nullptr);
	// With 8-byte pointers this is offset 20, which is not a multiple of 8. Natural alignment
	// would move the field to 24 and grow the record to 32 bytes instead of 28, so losing the
	// packing shows up in these two lines.
	EXPECT_EQ(offsetof(ZELOMSG, extra), 12 + sizeof(void *));
	EXPECT_EQ(sizeof(ZELOMSG), 12 + 2 * sizeof(void *));
}

} // namespace
