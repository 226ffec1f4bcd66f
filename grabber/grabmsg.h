// The grabber message: the one record that crosses between the camera module
// and a grabber module's exported grabproc(handle, message). Both sides run in
// one process; pointers in a message point into the sender's memory and are
// valid only for the duration of the call. Layouts assume the 64-bit build:
// pointer-sized fields are 8 bytes at offsets that are multiples of 8.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "graberr.h"

// Opaque handle of one grabber inside its module.
struct _grabbase;

// Common header. Each record below repeats these two fields, in this order, as its own first
// members, so a receiver can take a _grabmsg pointer, read id at +4, and only then cast to the
// record that belongs to that id. Moving or widening either field breaks that first read for all
// messages.
struct _grabmsg {
	// The sender fills this with the length of the whole record, not of the payload: a record with
	// one int32_t after the header is 12, not 4.
	int32_t size;		// total bytes, header included
	int32_t id;
};

// Single entry point for every operation. The handle picks the grabber, message->id picks the
// operation, and results come back through the out fields of the same record, so the message has
// to be writable. The _graberr result is separate from those fields.
typedef _graberr (*GRABPROC)(_grabbase *handle, _grabmsg *message);

// Module-level ids (null handle).
enum : int32_t {
	GRABMSG_INITIALIZE = 0x1800,
	GRABMSG_UNINITIALIZE = 0x1810,
	GRABMSG_TERMINATE = 0x1811,
	GRABMSG_HGRAB = 0x1820,
	GRABMSG_NEWGRABMULTI = 0x1841,
	GRABMSG_NEWGRABMULTIEX = 0x1842,
	// Numerically this lies among the per-grabber ids, between 0x1A90 and 0x1AC0. Module-level and
	// per-grabber messages therefore can't be told apart by a range test on the id; a dispatcher
	// has to match the exact values.
	GRABMSG_LOGSINK = 0x1AB0,
};

// Per-grabber ids.
enum : int32_t {
	// Ids in this list rise strictly from top to bottom, so a duplicate shows up at once if new
	// ids are inserted in order. The gaps carry no entries, so the list can't be used as a dense
	// table index.
	GRABMSG_SENDRECVCOMM = 0x1913,
	GRABMSG_RECVCOMM_BIN = 0x1914,
	GRABMSG_CANCEL_RECVCOMM = 0x1920,
	GRABMSG_SETGETPARAM = 0x1993,
	GRABMSG_OPEN = 0x1A00,
	GRABMSG_CLOSE = 0x1A10,
	GRABMSG_ALLOCBUFFER = 0x1A20,
	GRABMSG_RELEASEBUFFER = 0x1A30,
	GRABMSG_SET_CALLBACK = 0x1A40,
	GRABMSG_COPY_FRAME = 0x1A50,
	GRABMSG_IDLE = 0x1A60,
	GRABMSG_WAIT_IDLE = 0x1A70,
	GRABMSG_FIRETRIGGER = 0x1A80,
	GRABMSG_GET_SLAVE_GRABBASE = 0x1A90,
	GRABMSG_SUSPEND_CAPTURE = 0x1AC0,
	GRABMSG_RESUME_CAPTURE = 0x1AD0,
	GRABMSG_SUSPEND_TRIGGER = 0x1AE0,
	GRABMSG_RESUME_TRIGGER = 0x1AF0,
	GRABMSG_CLOSE_IMMEDIATE = 0x1B20,
	GRABMSG_INITIALIZESLAVE = 0x1B30,
	GRABMSG_ATTACHBUFFER = 0x1B40,
	GRABMSG_CONFIRM_FRAME = 0x1B50,
	GRABMSG_CAPTUREEX = 0x1B60,
	GRABMSG_GRAB_LOCKDATA = 0x1B70,
	GRABMSG_GRAB_LOCKBITS = 0x1B80,
	GRABMSG_GRAB_UNLOCKDATA = 0x1B90,
	GRABMSG_GRAB_UNLOCKBITS = 0x1BA0,
	GRABMSG_LOCKUSERMEMORY = 0x1BB0,
	GRABMSG_COPY_FRAME_DIRECT = 0x1BD0,
	GRABMSG_CLOSEEX = 0x1BE0,
	GRABMSG_PUTLONG = 0x1C01,
	GRABMSG_GETLONG = 0x1C02,
	GRABMSG_SUPPORTLONG = 0x1C04,
	GRABMSG_PUTBLOCK = 0x1C11,
	GRABMSG_GETBLOCK = 0x1C12,
	GRABMSG_QUERYBLOCK = 0x1C13,
	GRABMSG_PUTREAL = 0x1C21,
	GRABMSG_GETREAL = 0x1C22,
	GRABMSG_ACTION = 0x1C30,
	GRABMSG_GET_GRABSHAREDCOMM = 0x1C40,
	GRABMSG_SET_SLAVEBOARD_MERGECHAN = 0x1C50,
	GRABMSG_RELOAD_CAMERASETTINGS = 0x1C60,
	GRABMSG_ZELOREG_WRITE = 0x1C71,
	GRABMSG_ZELOREG_READ = 0x1C72,
	GRABMSG_ATTACH_FOOTERBUFFER = 0x1C80,
	GRABMSG_RELEASE_FOOTERBUFFER = 0x1C90,
	GRABMSG_PRELOCK_CAPTURE_BUFFER = 0x1CA0,
	GRABMSG_CONFIRM_GRABMETA = 0x1CB0,
	GRABMSG_ALLOCDATABUFFER = 0x1CC0,
	GRABMSG_COPY_DATA = 0x1CD0,
	GRABMSG_SETGET_FEATURE1 = 0x1CE1,
	GRABMSG_SETGET_FEATURE2 = 0x1CE2,
	GRABMSG_SETGET_FEATURE3 = 0x1CE3,
	GRABMSG_STOP_TO_RECOVER = 0x1D00,
	GRABMSG_RESTART_TO_RECOVER = 0x1D10,
	// From here on the ids exceed 0x7FFF: 0xACA0 is 44192, above the int16_t maximum of 32767.
	// Keep ids in 32-bit variables, because narrowing to a signed 16-bit type would turn this one
	// negative and it would no longer compare equal.
	GRABMSG_COPY_RELOADFRAME_DEVICEBUFFER = 0xACA0,
	GRABMSG_SET_COPYPROCESS_FILTERINFO = 0xB800,
	GRABMSG_SET_COPYPROCESS_VALUECLIP = 0xB810,
};

// Module-level get long attribute: the grabber count.
constexpr int32_t GRABATTR_GRABBERCOUNT = 0x01000002;

// Attribute ids of the value families. Matched whole; no part is decoded.
enum : int32_t {
	// The values in this enum are in strictly ascending order, which rules out duplicates; keep
	// the order when adding one. All of them are below 0x80000000, so the int32_t casts leave them
	// unchanged and positive.
	GRABATTR_USE_GRABSPEC_AS = (int32_t)0x01000011,
	GRABATTR_GET_SUPPORT_CALLBACK = (int32_t)0x01000022,
	GRABATTR_SET_CAMERATYPE = (int32_t)0x01000032,
	GRABATTR_IS_CHANNEL_MASTER = (int32_t)0x01000042,
	GRABATTR_IS_CHANNEL_FREE = (int32_t)0x01000052,
	GRABATTR_IS_BUSY = (int32_t)0x01000062,
	GRABATTR_IS_CAPTURE_READY = (int32_t)0x01000072,
	GRABATTR_SETTIMEOUTCOMM = (int32_t)0x010000A1,
	GRABATTR_ABANDON_FRAME = (int32_t)0x010000B1,
	GRABATTR_GET_NEXTCOPIED_FRAMEINDEX = (int32_t)0x010000C2,
	GRABATTR_SET_INITIALIZE_BUFFER = (int32_t)0x010000D1,
	GRABATTR_GET_MISSINGFRAME_TROUBLE = (int32_t)0x010000E2,
	GRABATTR_CHECK_MISSINGFRAME_TROUBLE = (int32_t)0x010000F2,
	GRABATTR_IS_SUPPORT_TRIGGERPERIOD = (int32_t)0x010010C2,
	GRABATTR_SUPPORT_CC2_ON_GRABBER = (int32_t)0x010010D3,
	GRABATTR_SET_COMMPORTINDEX = (int32_t)0x010010E1,
	GRABATTR_SET_STREAMTYPE = (int32_t)0x010010F7,
	GRABATTR_SET_INTERFACETRIGGER = (int32_t)0x01001143,
	GRABATTR_SET_TRIGGERSYNCMODE = (int32_t)0x01001153,
	GRABATTR_SET_FPS_BINNING = (int32_t)0x01001161,
	GRABATTR_SET_FPS_TRIGGERMODE = (int32_t)0x01001171,
	GRABATTR_SET_CC3_ON_GRABBER = (int32_t)0x01001181,
	GRABATTR_GET_LEGACYMODULESUPPORT = (int32_t)0x01001192,
	GRABATTR_START_SENDING_INITIALIZE_COMMANDS = (int32_t)0x010011A1,
	GRABATTR_SET_NEEDDATAMASK = (int32_t)0x010011B1,
	GRABATTR_TRUST_DATAVALID_SIGNAL = (int32_t)0x010011C1,
	GRABATTR_SET_OPENSTATUS = (int32_t)0x010011D1,
	GRABATTR_SET_NOUSE_PORT = (int32_t)0x010011E1,
	GRABATTR_SET_ONETIME_WAITRECV = (int32_t)0x010011F1,
	GRABATTR_USE_SLAVEBOARD = (int32_t)0x01001201,
	GRABATTR_USE_AS_SLAVEBOARD = (int32_t)0x01001211,
	GRABATTR_GET_COUNTOFSHAREDCOMM = (int32_t)0x01001222,
	GRABATTR_SET_RECOVERYTIME_FOR_RECVCOMM = (int32_t)0x01001233,
	GRABATTR_SUPPORT_OUTPUTDATA_ORIENTATION = (int32_t)0x01001240,
	GRABATTR_SET_FPS_SENSORMODE = (int32_t)0x01001261,
	GRABATTR_SET_PRIMARYBUFFERCOUNT = (int32_t)0x01001283,
	GRABATTR_USE_MERGEDBUFFER = (int32_t)0x01001293,
	GRABATTR_GET_SLAVE_TYPE = (int32_t)0x010012A2,
	GRABATTR_IS_USED_AS_SELECTORMODE = (int32_t)0x010012B2,
	GRABATTR_SUPPORT_LUTINFO = (int32_t)0x010012C2,
	GRABATTR_SET_LUTPARAM = (int32_t)0x010012D1,
	GRABATTR_GET_GRABOUT_STREAMTYPE = (int32_t)0x010012E6,
	GRABATTR_SET_DATACLOCK_POLARITY = (int32_t)0x010012F3,
	GRABATTR_SET_ZIGZAGINFO = (int32_t)0x01001301,
	GRABATTR_GET_GATINGATTR = (int32_t)0x01001312,
	GRABATTR_GET_MAXCHANNELDISTRIBUTION = (int32_t)0x01001331,
	GRABATTR_USE_CHANNELDISTRIBUTION = (int32_t)0x01001343,
	GRABATTR_GET_NUMBEROF_CHANNELDISTRIBUTION = (int32_t)0x01001355,
	GRABATTR_GET_OEMCUTOFF_SIZE = (int32_t)0x01001371,
	GRABATTR_SET_OEM_MODE = (int32_t)0x01001373,
	GRABATTR_GET_NUMBEROF_TDISTAGE = (int32_t)0x010013A1,
	GRABATTR_SET_FRAMEPERCYCLE = (int32_t)0x010013B2,
	GRABATTR_SET_BITDEPTH_ALIGNMENT = (int32_t)0x010013C2,
	GRABATTR_IS_REQUIRED_DELAYED_IDLE = (int32_t)0x010013D2,
	GRABATTR_IS_SUPPORT_ATTACHBUFFER = (int32_t)0x010013E2,
	GRABATTR_ENABLE_SHARED_COMMPORT = (int32_t)0x010013F1,
	GRABATTR_GET_LOSTFRAME_TOTALCOUNT = (int32_t)0x01001402,
	GRABATTR_SET_INGAAS_CORRECTIONINFO = (int32_t)0x01001421,
	GRABATTR_SET_PRIMARYBUFFER_TOTALBYTES = (int32_t)0x01001433,
	GRABATTR_SET_FPS_DIGITIZEDIMAGESIZE = (int32_t)0x01001441,
	GRABATTR_SET_FPS_TAPGEOMETRY = (int32_t)0x01001451,
	GRABATTR_SUPPORT_TRIGGERPOLARITY = (int32_t)0x01003053,
	GRABATTR_ARPAPI_SETCAPTUREMODE = (int32_t)0x01004063,
	GRABATTR_ARPAPI_SETBININGMULTIPLEVENABLE = (int32_t)0x01005002,
	GRABATTR_ARPAPI_GETCOOLINGCAPABILITY = (int32_t)0x01006002,
	GRABATTR_ARPAPI_SETCOOLINGSTATUS = (int32_t)0x01006021,
	GRABATTR_ARPAPI_SETLUTENABLE = (int32_t)0x01006053,
	GRABATTR_ARPAPI_LOADLUT = (int32_t)0x01006061,
	GRABATTR_ARPAPI_SETMULTISHOTFRAMECOUNT = (int32_t)0x01006071,
	GRABATTR_ARPAPI_SETCURRENTSETUPFRAME = (int32_t)0x01006081,
	GRABATTR_ARPAPI_CAPTUREEX = (int32_t)0x01006091,
	GRABATTR_IIDC_PRECAPTURE = (int32_t)0x01007051,
	GRABATTR_IIDC_RESETPRECAPTURE = (int32_t)0x01007061,
	GRABATTR_IIDC_SETCAPTUREMODE = (int32_t)0x01007071,
	GRABATTR_IUSB_SETCAPTUREMODE = (int32_t)0x01008063,
	GRABATTR_GIGE_SET_PERSISTENTENABLEFLAG = (int32_t)0x01008133,
	GRABATTR_IS_SUPPORT_RECOVER_COAXMISSORDER_BY_RESTART = (int32_t)0x01008312,
	GRABATTR_IS_SUPPORT_NOTIFY_COAXMISSORDER = (int32_t)0x01008322,
	GRABATTR_IS_HAPPEN_CRCERROR = (int32_t)0x01008332,
	GRABATTR_GIGE_SETUP_PIPELINEEVENT = (int32_t)0x01800161,
	GRABATTR_SUPPORT_OUTPUTDATA_ROTATION = (int32_t)0x01801250,
	GRABATTR_SET_OUTPUTDATA_ROTATION = (int32_t)0x01801253,
	GRABATTR_SET_FPS_FRAMEREADOUTTIME = (int32_t)0x01801411,
	GRABATTR_SET_TRIGGERPERIOD = (int32_t)0x01803033,
	GRABATTR_SET_TRIGGERINTERVAL = (int32_t)0x01803043,
	GRABATTR_ARPAPI_SETEXPOSURETIME = (int32_t)0x01804023,
	GRABATTR_ARPAPI_SETTARGETTEMPERATURE = (int32_t)0x01806031,
	GRABATTR_ARPAPI_GETCURRENTTEMPERATURE = (int32_t)0x01806042,
	GRABATTR_GIGE_SET_READOUT_TIMEOUT = (int32_t)0x01808141,
	GRABATTR_GIGE_SETUP_RESETONIDLE = (int32_t)0x01808151,
	GRABATTR_GIGE_SET_DHCPENABLEFLAG = (int32_t)0x01808173,
	GRABATTR_SETUPCOMM = (int32_t)0x02000101,
	GRABATTR_GET_GRABSPEC = (int32_t)0x02002002,
	GRABATTR_INQUIRY_GRABAREAUNIT = (int32_t)0x02002012,
	GRABATTR_INQUIRY_GRABAREA = (int32_t)0x02002022,
	GRABATTR_INQUIRY_GRABLINEUNIT = (int32_t)0x02002042,
	GRABATTR_GET_CAMERAINFO = (int32_t)0x02002052,
	GRABATTR_IS_GRABBER_EXCLUDED = (int32_t)0x02002062,
	GRABATTR_SET_CALLBACK = (int32_t)0x02002073,
	GRABATTR_SET_INITOPTION = (int32_t)0x02002082,
	// This id and the next differ only in the last hex digit, 1 against 3, yet name different
	// requests. A comparison that masks off the low digit would merge the two.
	GRABATTR_GET_DEVICEBUFFER_INFO = (int32_t)0x02002091,
	GRABATTR_SET_ALLOCATED_DEVICEBUFFERCOUNT = (int32_t)0x02002093,
	GRABATTR_GET_MAXALLOCATESIZE = (int32_t)0x020020A1,
	GRABATTR_SET_IGNOREFRAMEEVENT = (int32_t)0x020020B2,
	GRABATTR_SET_ATTACHBUFFER_TYPE = (int32_t)0x020020C2,
	GRABATTR_IS_SUPPORT_TIMESTAMP = (int32_t)0x020020D1,
	GRABATTR_GET_NEXTCOPIED_DATAINDEX = (int32_t)0x020020F2,
	GRABATTR_IS_SUPPORT_PACKEDDATA = (int32_t)0x02002102,
	GRABATTR_IS_NECESSARY_FIRMWAREUPDATE = (int32_t)0x02002112,
	GRABATTR_SET_PROTECTIONTIME_FOR_RECOVERY = (int32_t)0x02002122,
	GRABATTR_HOLD_PRIORITYCLASS = (int32_t)0x02002132,
	GRABATTR_IS_SUPPORT_FRAMESTAMP = (int32_t)0x02002141,
	GRABATTR_SET_EMBEDDED_LINEFOOTER = (int32_t)0x02002153,
	GRABATTR_ARPAPI_GETCAMERAINFO = (int32_t)0x02004002,
	GRABATTR_ARPAPI_GETFEATUREINFO = (int32_t)0x02004012,
	GRABATTR_ARPAPI_SETBININGSUBARRAYEX = (int32_t)0x02004033,
	GRABATTR_ARPAPI_SETFEATURE = (int32_t)0x02004043,
	GRABATTR_ARPAPI_GETDEVICEID = (int32_t)0x02004053,
	GRABATTR_ARPAPI_GETIMAGESIZE = (int32_t)0x02004072,
	GRABATTR_ARPAPI_GETEXPOSURETIMEPROPERTY = (int32_t)0x02004083,
	GRABATTR_ARPAPI_QUERYEXPOSURETIME = (int32_t)0x02004093,
	GRABATTR_SET_MULTILINES = (int32_t)0x02005052,
	GRABATTR_ARPAPI_GETTARGETTEMPERATURERANGE = (int32_t)0x02006012,
	GRABATTR_IIDC_GETFEATUREINFO = (int32_t)0x02007012,
	GRABATTR_IIDC_SETFEATUREVALUE = (int32_t)0x02007023,
	GRABATTR_IIDC_GETSUBARRAYINFO = (int32_t)0x02007032,
	GRABATTR_IIDC_SETSUBARRAY = (int32_t)0x02007043,
	GRABATTR_IIDC_GETSUPPORTTRIGPOL = (int32_t)0x02007082,
	GRABATTR_IIDC_SETTRIGPOL = (int32_t)0x02007093,
	GRABATTR_IIDC_GETSCANSPEEDMAX = (int32_t)0x020070A2,
	GRABATTR_IIDC_SETSCANSPEED = (int32_t)0x020070B3,
	GRABATTR_IIDC_GETSUPPORTMECHANICALSHUTTER = (int32_t)0x020070C2,
	GRABATTR_IIDC_SETMECHANICALSHUTTER = (int32_t)0x020070D3,
	GRABATTR_IIDC_GETSUPPORTBINNING = (int32_t)0x020070E2,
	GRABATTR_IIDC_SETBINNING = (int32_t)0x020070F2,
	GRABATTR_GET_ZELOPROP_ATTR = (int32_t)0x02007112,
	GRABATTR_SET_ZELOPROP_VALUE = (int32_t)0x02007123,
	GRABATTR_IIDC_GETSUPPORTSENSORCOOLER = (int32_t)0x02007132,
	GRABATTR_IIDC_SETSENSORCOOLERSWITCH = (int32_t)0x02007143,
	GRABATTR_IIDC_SETSENSORCOOLERFAN = (int32_t)0x02007153,
	GRABATTR_IIDC_SETFEATUREFLAGS = (int32_t)0x02007163,
	GRABATTR_SET_ZELOPROP_TEXT_W = (int32_t)0x02007173,
	GRABATTR_IIDC_GETSUPPORTSENSORMODE = (int32_t)0x020071A0,
	GRABATTR_IIDC_SETSENSORMODE = (int32_t)0x020071A3,
	GRABATTR_IIDC_SETEXPOSURETIMECONTROL = (int32_t)0x020071B3,
	GRABATTR_IIDC_CLEARLOSTFRAMETIMER = (int32_t)0x020071C1,
	GRABATTR_IIDC_GETSUPPORTFGTRIGGER = (int32_t)0x020071D2,
	GRABATTR_IIDC_SETFGTRIGGER = (int32_t)0x020071E3,
	GRABATTR_IIDC_GETSCANSPEEDDEFAULT = (int32_t)0x02007202,
	GRABATTR_IIDC_GETSUPPORTCOLORTYPE = (int32_t)0x02007210,
	GRABATTR_IIDC_SETCOLORTYPE = (int32_t)0x02007213,
	GRABATTR_IIDC_GETSUPPORTBITSPERCHANNEL = (int32_t)0x02007220,
	GRABATTR_IIDC_SETBITSPERCHANNEL = (int32_t)0x02007223,
	GRABATTR_IIDC_GETSUPPORTDYNAMICRANGEMODE = (int32_t)0x02007230,
	GRABATTR_IIDC_SETDYNAMICRANGEMODE = (int32_t)0x02007233,
	GRABATTR_IIDC_GETSUPPORTOUTPUTTRIGGERPOLARITY = (int32_t)0x02007240,
	GRABATTR_IIDC_SETOUTPUTTRIGGERPOLARITY = (int32_t)0x02007243,
	GRABATTR_IIDC_GETDEFAULTOUTPUTTRIGGERPOLARITY = (int32_t)0x02007244,
	GRABATTR_IIDC_GETSUPPORTDATATYPE = (int32_t)0x02007250,
	GRABATTR_IIDC_SETCOLORCODING = (int32_t)0x02007253,
	GRABATTR_IIDC_GETSUPPORTTIMINGEXPOSURE = (int32_t)0x02007260,
	// The last digit is no guide to direction: this get id ends in 3, just as the set id
	// 0x02007253 above does. Choose the message by the operation wanted, not by a pattern in the
	// number.
	GRABATTR_IIDC_GETTIMINGEXPOSURE = (int32_t)0x02007263,
	GRABATTR_IIDC_GETSUPPORTACQUIRETRIGGER = (int32_t)0x02007270,
	GRABATTR_IIDC_SETACQUIRETRIGGER = (int32_t)0x02007273,
	GRABATTR_IIDC_CLEARACQUIRETRIGGER = (int32_t)0x02007275,
	GRABATTR_IIDC_GETSUPPORTIMAGECORRECT = (int32_t)0x02007280,
	GRABATTR_IIDC_SETIMAGECORRECT = (int32_t)0x02007283,
	GRABATTR_IIDC_CLEARIMAGECORRECT = (int32_t)0x02007285,
	GRABATTR_IIDC_GETSUPPORTOUTPUTTRIGGERKIND = (int32_t)0x02007290,
	GRABATTR_IIDC_SETOUTPUTTRIGGERKIND = (int32_t)0x02007293,
	GRABATTR_IIDC_GETDATAFRAMEBYTES = (int32_t)0x020072A2,
	GRABATTR_IIDC_GETFOOTERBYTES = (int32_t)0x020072B2,
	GRABATTR_GET_SYSTEMALIVE = (int32_t)0x020072C2,
	GRABATTR_IIDC_USE_MULTILINE_BINNING = (int32_t)0x020072D3,
	GRABATTR_IIDC_UNUSE_MULTILINE_BINNING = (int32_t)0x020072E3,
	GRABATTR_IIDC_REGWRITE = (int32_t)0x020072F3,
	GRABATTR_IIDC_CLEAR_TIMESTAMP = (int32_t)0x02007311,
	GRABATTR_IIDC_CLEAR_FRAMESTAMP = (int32_t)0x02007321,
	GRABATTR_IIDC_CLEAR_CAMERASTAMP = (int32_t)0x02007331,
	GRABATTR_IIDC_GETSENSORCOOLERSTATUS = (int32_t)0x02007342,
	GRABATTR_IIDC_GETSUPPORTCAMERACOUNTER = (int32_t)0x02007350,
	GRABATTR_IIDC_GETSUPPORTFRAMEBUNDLEMODE = (int32_t)0x02007360,
	GRABATTR_IIDC_SETFRAMEBUNDLEMODE = (int32_t)0x02007373,
	GRABATTR_IIDC_GETCOOLINGMETHOD = (int32_t)0x02007392,
	GRABATTR_IIDC_EMGAINWARNING_STATUSSUPPORT = (int32_t)0x020073A2,
	GRABATTR_IIDC_GET_EMGAINWARNING_STATUS = (int32_t)0x020073B2,
	GRABATTR_IIDC_GET_EMGAINWARNING_MAXLEVEL = (int32_t)0x020073C2,
	GRABATTR_IIDC_SET_EMGAINWARNING_LEVEL = (int32_t)0x020073D3,
	GRABATTR_IIDC_GET_EMGAINPROTECT_MAXFRAMES = (int32_t)0x020073E2,
	GRABATTR_IIDC_SET_EMGAINPROTECT_FRAMES = (int32_t)0x020073F3,
	GRABATTR_IIDC_GETSUPPORT_REALEMGAIN = (int32_t)0x02007400,
	GRABATTR_IIDC_GET_REALEMGAIN = (int32_t)0x02007402,
	GRABATTR_IIDC_GETSUPPORT_MASTERTRIGGER = (int32_t)0x02007410,
	GRABATTR_IIDC_SET_MASTERTRIGGER_SETUP = (int32_t)0x02007421,
	GRABATTR_IIDC_SET_MASTERTRIGGER_INTERVAL = (int32_t)0x02007431,
	GRABATTR_IIDC_REGPRESET = (int32_t)0x02007441,
	GRABATTR_IIDC_SET_EMGAINWARNING_ALARM = (int32_t)0x02007453,
	GRABATTR_IIDC_GETSUPPORT_READOUTDIRECTION = (int32_t)0x02007460,
	GRABATTR_IIDC_SET_READOUTDIRECTION = (int32_t)0x02007473,
	GRABATTR_IS_SUPPORT_DEVICERESET = (int32_t)0x02007482,
	GRABATTR_IIDC_GETSUPPORTDEVICEBUFFERNUMBER = (int32_t)0x02007490,
	GRABATTR_IIDC_SETDEVICEBUFFERNUMBER = (int32_t)0x020074A3,
	GRABATTR_IIDC_SETACQUIRENUMBER = (int32_t)0x020074B1,
	GRABATTR_IUSB_GETCAMERAINFO = (int32_t)0x02008022,
	GRABATTR_IUSB_GETFEATUREVALUEINFO = (int32_t)0x02008032,
	GRABATTR_IUSB_SETFEATUREVALUE = (int32_t)0x02008053,
	GRABATTR_XENETH_GETSUBARRAYINFO = (int32_t)0x020080A2,
	GRABATTR_XENETH_SETSUBARRAY = (int32_t)0x020080B3,
	GRABATTR_GIGE_SET_PERSISTENTIPADDRESS = (int32_t)0x02008103,
	GRABATTR_GIGE_SET_PERSISTENTSUBNETMASK = (int32_t)0x02008113,
	GRABATTR_GIGE_SET_PERSISTENTGATEWAY = (int32_t)0x02008123,
	GRABATTR_GIGE_WRITEMEMORY = (int32_t)0x02008183,
	GRABATTR_IIDC2_SETREGISTER = (int32_t)0x02008203,
	GRABATTR_SET_IGNORE_CXP_ACKTIMEOUT = (int32_t)0x02008301,
	GRABATTR_GET_GENICAMFEATURE_VALUE = (int32_t)0x02008403,
	GRABATTR_GET_GENICAM_FEATURE_ATTRIBUTE = (int32_t)0x02008413,
	GRABATTR_SET_GENICAM_FEATURE_VALUE = (int32_t)0x02008423,
	// Starts with the same 0x04 byte as the GRABSTR ids below, so a test on the top byte alone
	// doesn't single out the identification strings.
	GRABATTR_ARPAPI_CAPTURE = (int32_t)0x04007001,
	GRABATTR_ARPAPI_ABORTCAPTURE = (int32_t)0x04007011,
	GRABATTR_RECVCOMM = (int32_t)0x20000112,
	GRABATTR_SENDCOMM_BIN = (int32_t)0x20000121,
	GRABATTR_IIDC_SETSENSORMODEEX = (int32_t)0x200071F3,
	GRABATTR_IS_DATASTREAM_EMULATED = (int32_t)0x4200A013,
};

// Identification string ids carried as get-block attributes.
enum : int32_t {
	// These share the attribute field, and so the number space, with the GRABATTR values. A new id
	// here must not collide with one of those.
	GRABSTR_0001 = 0x04000001,
	GRABSTR_0002 = 0x04000002,
	GRABSTR_BUS = 0x04000101,
	GRABSTR_CAMERAID = 0x04000102,
	GRABSTR_VENDOR = 0x04000103,
	GRABSTR_MODEL = 0x04000104,
	GRABSTR_CAMERAVERSION = 0x04000105,
	GRABSTR_0106 = 0x04000106,
	GRABSTR_0107 = 0x04000107,
	GRABSTR_0108 = 0x04000108,
	GRABSTR_0109 = 0x04000109,
	// There is no entry for 0x0400010A between this id and the previous one, so code that walks
	// the string ids has to list them and not count upwards.
	GRABSTR_010B = 0x0400010B,
	GRABSTR_FGDEVICE_PROPERTIES = 0x0400010E,
	GRABSTR_OPTICAL1 = 0x04001101,
	GRABSTR_OPTICAL5 = 0x04001105,
};

// Value family records.
struct _grabmsg_long {
	// Four 32-bit fields without padding, 4 * 4 = 16. The value travels inside the record itself,
	// so no pointer or lifetime is involved.
	int32_t size;		// 16
	int32_t id;
	int32_t attribute;
	int32_t value;
};

// Has the same prefix as the long record up to attribute, but the value is at +16 and not at +12.
// The two layouts are not interchangeable: reading a real message through _grabmsg_long would
// return the reserved word.
struct _grabmsg_real {
	int32_t size;		// 24
	int32_t id;
	int32_t attribute;
	// Names the gap at +12 that aligning the 8-byte double to +16 would create anyway.
	int32_t reserved;
	double value;
};

// For values that don't fit in the record. The block is untyped, so the attribute alone tells both
// sides what it holds, and bytes is the only size information that travels with it. The GRABSTR
// ids also go in the attribute field of this record.
struct _grabmsg_indexblock {
	int32_t size;		// 32
	int32_t id;
	int32_t attribute;
	int32_t reserved;
	void *block;
	int32_t bytes;
	int32_t reserved2;
};

// Carries a bare action code with no argument. Being all int32_t, it has 4-byte alignment and
// stays at 12 bytes with no tail padding.
struct _grabmsg_action {
	int32_t size;		// 12
	int32_t id;
	int32_t action;
};

// Module-level records.
struct _grabmsg_init {
	int32_t size;		// 48
	int32_t id;
	const char *regpath;	// the grabber module's own section, or null
	// Used in both directions: the sender sets option bits and the module can add
	// GRABINIT_MULTIGRABBER, so the sender has to read this field again after the call and not
	// rely on its own copy.
	int32_t flags;
	int32_t reserved;
	const char *argument;	// initialisation argument text, or null
	uint32_t guidflags;	// OEM mode word
	// Three words take the record from +36 to 48, a multiple of the 8-byte alignment, so no
	// unnamed tail padding is left.
	int32_t reserved2[3];
};

// Flag bits of _grabmsg_init::flags.
enum : int32_t {
	// Each constant is a single separate bit, to be combined with or and tested with and. For
	// example, GRABINIT_PREINIT with GRABINIT_SELECTOR gives 0x2 | 0x8 = 0xA. Comparing flags for
	// equality fails as soon as a second bit is set.
	GRABINIT_PREINIT = 0x2,
	GRABINIT_PROPAPI1 = 0x4,
	GRABINIT_SELECTOR = 0x8,
	GRABINIT_PROPAPI305 = 0x10,
	GRABINIT_NOLOCKPROTECT = 0x20,
	// Bit 30, the highest bit that leaves an int32_t positive and far away from the input bits, so
	// both kinds can share the one field.
	GRABINIT_MULTIGRABBER = 0x40000000,	// out
};

// Exchanges an index for a handle. The handle at +16 is the receiver's answer, and it is what a
// caller passes as the first GRABPROC argument for per-grabber ids.
struct _grabmsg_hgrab {
	int32_t size;		// 32
	int32_t id;
	int32_t index;
	int32_t reserved;
	_grabbase *handle;	// out
	int64_t reserved2;
};

// Holds two fixed pairs of entry point and handle, since a handle is only meaningful to the module
// whose grabproc created it. Pairs start at +16 here, against +24 in the extended record.
struct _grabmsg_newgrabmulti {
	int32_t size;		// 48
	int32_t id;
	int32_t count;
	int32_t reserved;
	GRABPROC entry1;
	_grabbase *handle1;
	GRABPROC entry2;
	_grabbase *handle2;
};

// Extended form that describes its own pair array: pair i starts at pairoffset + i * pairbytes.
// With 24 and 16, pair 1 is at 24 + 16 = 40, which is entry2, and two pairs end at 24 + 32 = 56,
// the record size. If the header grows, pairoffset has to change with it.
struct _grabmsg_newgrabmultiex {
	int32_t size;		// 56
	int32_t id;
	int32_t reserved;
	// The two 16-bit fields share one 4-byte slot at +12, which keeps count at +16 and entry1 at
	// +24.
	int16_t pairoffset;	// 24
	int16_t pairbytes;	// 16
	int32_t count;
	int32_t mode;
	GRABPROC entry1;
	_grabbase *handle1;
	GRABPROC entry2;
	_grabbase *handle2;
};

struct _grabmsg_logsink {
	int32_t size;		// 24
	int32_t id;
	// Passed as void *, so the compiler can't adjust it. A sender holding a derived object should
	// convert to the I_ZELOLOG pointer first and to void * after that; with multiple inheritance
	// the addresses can differ.
	void *sink;		// I_ZELOLOG
	int32_t option;
	int32_t reserved;
};

// Per-grabber records with a payload.
struct _grabmsg_sendrecvcomm {
	int32_t size;		// 32
	int32_t id;
	const char *command;
	char *reply;
	int32_t bytes;
	int32_t reserved;
};

struct _grabmsg_recvcomm_bin {
	int32_t size;		// 32
	int32_t id;
	char *data;
	int32_t bytes;
	// Keeps end aligned at +24.
	int32_t reserved;
	char *end;
};

// The parameter block has no byte count here, so both sides must already agree on its size and
// type before the receiver touches it.
struct _grabmsg_setgetparam {
	int32_t size;		// 24
	int32_t id;
	void *param;
	int32_t second;
	int32_t third;
};

struct _grabmsg_setcallback {
	int32_t size;		// 32
	int32_t id;
	int64_t reserved;
	// Stored as void *, which drops the signature. The receiver has to cast back to the exact
	// function type and calling convention the sender used, as the compiler can't check it.
	void *function;
	void *user;
};

// One struct serves two lengths, so size can't be taken from sizeof, which is 16. For the 12-byte
// messages the sender writes 12 and uses value at +8; value2 then lies beyond the declared end and
// must not be read. For firetrigger size is 16 and the payload is value2.
struct _grabmsg_int {
	int32_t size;		// 12 (16 for firetrigger, whose value sits at +12)
	int32_t id;
	int32_t value;
	int32_t value2;
};

// Field order is not argument order: second is at +8, while first comes after the handle at +24.
// Fill the fields by name, since a positional initialiser would swap the two.
struct _grabmsg_slave {
	int32_t size;		// 32
	int32_t id;
	int32_t second;		// +8
	int32_t reserved;
	_grabbase *handle;	// +16 (out)
	int32_t first;		// +24
	int32_t reserved2;
};

struct _grabmsg_lockdata {
	int32_t size;		// 24
	int32_t id;
	int32_t index;
	// An output that occupies the +12 slot which other records leave reserved, so data still lands
	// on +16.
	int32_t rowbytes;	// out
	void *data;		// out
};

struct _grabmsg_usermemory {
	int32_t size;		// 32
	int32_t id;
	int32_t lock;
	int32_t reserved;
	void *memory;
	// 64 bits wide, unlike the int32_t byte counts in the other records, so a region above
	// 2147483647 bytes can be described.
	int64_t bytes;
};

// Source comes before destination in memory although the destination is the first argument and the
// source the third. Both are void *, so swapping them compiles without a warning and would copy in
// the wrong direction. Only the destination's row size travels in the record.
struct _grabmsg_copyframe_direct {
	int32_t size;		// 48
	int32_t id;
	void *src;		// third argument
	void *dst;		// first argument
	int32_t dstrowbytes;
	int32_t left;
	int32_t top;
	int32_t width;
	int32_t height;
	int32_t reserved;
};

struct _grabmsg_closeex {
	int32_t size;		// 12
	int32_t id;
	// The two arguments are packed into one byte: first alone gives 1, second alone 2, both 3. The
	// three reserved bytes bring the record to 12.
	uint8_t flags;		// bit 0 first, bit 1 second
	uint8_t reserved[3];
};

// Has the same shape as _grabmsg_hgrab, with index at +8 and the handle returned at +16, but it is
// sent under a different id.
struct _grabmsg_sharedcomm {
	int32_t size;		// 32
	int32_t id;
	int32_t index;
	int32_t reserved;
	_grabbase *handle;	// out
	int64_t reserved2;
};

struct _grabmsg_handle {
	int32_t size;		// 16
	int32_t id;
	_grabbase *handle;
};

// Contains nothing wider than 4 bytes, so its alignment is 4 and sizeof stays 20; an 8-byte member
// would round it up to 24.
struct _grabmsg_zeloreg {
	int32_t size;		// 20
	int32_t id;
	int32_t first;
	// Input or output depending on the id, so a sender that reuses the record after a read finds
	// its earlier value replaced.
	uint32_t second;	// value (out for read)
	uint32_t third;
};

struct _grabmsg_footerbuffer {
	int32_t size;		// 32
	int32_t id;
	void **footers;
	int32_t count;
	uint32_t kind;
	int32_t bytes;
	int32_t reserved;
};

struct _grabmsg_allocdatabuffer {
	int32_t size;		// 24
	int32_t id;
	int32_t arg[4];
};

// Arguments are rearranged to fit alignment: the fourth is index at +24, ahead of the third at +28
// and the fifth at +32. Assign by name.
struct _grabmsg_copydata {
	int32_t size;		// 40
	int32_t id;
	int32_t first;
	int32_t reserved;
	void *dst;
	int32_t index;		// fourth argument
	int32_t third;
	int32_t fifth;
	int32_t reserved2;
};

struct _grabmsg_feature {
	int32_t size;		// 160
	int32_t id;
	// Raw bytes at +8. The struct itself is only 4-byte aligned, so copy a typed record in and out
	// with memcpy; a cast to a type holding doubles or pointers could be misaligned.
	uint8_t record[152];
};

struct _grabmsg_filterinfo {
	int32_t size;		// 24
	int32_t id;
	double *coefficients;
	int32_t second;
	int32_t third;
};

struct _grabmsg_valueclip {
	int32_t size;		// 28
	int32_t id;
	// Five words from +8 to +28. With 4-byte alignment the size stays 28 and is not rounded to 32.
	int32_t arg[5];
};

// Allocation record (0x1A20). The area's stream type does not travel here.
struct _grabmsg_allocbuffer {
	int32_t size;		// 144
	int32_t id;
	uint8_t zero8[20];
	int32_t left, top, width, height;	// +28
	uint8_t zero44[8];
	int32_t word16, extrapixels;		// +52
	int32_t zero60;
	int32_t frames;				// +64
	int32_t bundlerowbytes, packetbytes;	// +68
	int32_t zero76;
	void *user;				// +80
	int32_t bundlelines, bundlegap;		// +88
	int32_t word60, word64;			// +96
	int32_t left2, top2, width2, height2;	// +104
	int32_t count;				// +120
	int32_t zero124;
	// Untyped, so indexing has to scale by hand: area i begins 76 * i bytes in, which puts area 2
	// at +152. A change in the size of GRABAREA would break this stride without a compile error
	// here.
	const void *areas;			// +128 array of 76-byte GRABAREA
	int32_t footerbytes2;			// +136
	int32_t framesperbundle;		// +140
};

// Attach record (0x1B40).
struct _grabmsg_attachbuffer {
	int32_t size;		// 112
	int32_t id;
	uint8_t zero8[20];
	int32_t left, top, width, height;	// +28
	uint8_t zero44[8];
	int32_t word16, extrapixels;		// +52
	int32_t zero60;
	void **frames;				// +64
	int32_t count;				// +72
	int32_t bundlerowbytes, packetbytes;	// +76
	int32_t zero84;
	void *user;				// +88
	int32_t bundlelines, bundlegap;		// +96
	int32_t framesperbundle;		// +104
	int32_t zero108;
};

// Copy record (0x1A50, 0xACA0).
struct _grabmsg_copyframe {
	int32_t size;		// 80
	int32_t id;
	void *dst;		// +8
	int32_t dstrowbytes;	// +16
	int32_t frameindex;	// +20
	int32_t left, top, width, height;	// +24
	// Kept as 20 raw bytes, so it adds no alignment of its own and footerbytes follows directly at
	// +60.
	uint8_t st[20];		// +40 destination stream type, flag bits only in byte 0
	int32_t footerbytes;	// +60
	int32_t footeroffset;	// +64
	// Fills +68 so that footerdst falls on +72, a multiple of 8.
	int32_t zero68;
	void *footerdst;	// +72
};

// These checks turn a layout change into a build error instead of misread fields at run time. A
// 32-bit build fails here too: with 4-byte pointers _grabmsg_indexblock would shrink from 32 to
// 28.
static_assert(sizeof(_grabmsg_long) == 16, "layout");
static_assert(sizeof(_grabmsg_real) == 24, "layout");
static_assert(sizeof(_grabmsg_indexblock) == 32, "layout");
static_assert(sizeof(_grabmsg_init) == 48, "layout");
static_assert(sizeof(_grabmsg_hgrab) == 32, "layout");
static_assert(sizeof(_grabmsg_newgrabmulti) == 48, "layout");
static_assert(sizeof(_grabmsg_newgrabmultiex) == 56, "layout");
// A size check can't notice two members trading places, so the position is pinned as well. This 24
// has to equal the pairoffset value that senders write.
static_assert(offsetof(_grabmsg_newgrabmultiex, entry1) == 24, "layout");
static_assert(sizeof(_grabmsg_logsink) == 24, "layout");
static_assert(sizeof(_grabmsg_sendrecvcomm) == 32, "layout");
static_assert(sizeof(_grabmsg_recvcomm_bin) == 32, "layout");
static_assert(sizeof(_grabmsg_setgetparam) == 24, "layout");
static_assert(sizeof(_grabmsg_setcallback) == 32, "layout");
static_assert(sizeof(_grabmsg_slave) == 32, "layout");
static_assert(sizeof(_grabmsg_lockdata) == 24, "layout");
static_assert(sizeof(_grabmsg_usermemory) == 32, "layout");
static_assert(sizeof(_grabmsg_copyframe_direct) == 48, "layout");
static_assert(sizeof(_grabmsg_sharedcomm) == 32, "layout");
static_assert(sizeof(_grabmsg_handle) == 16, "layout");
static_assert(sizeof(_grabmsg_zeloreg) == 20, "layout");
static_assert(sizeof(_grabmsg_footerbuffer) == 32, "layout");
static_assert(sizeof(_grabmsg_allocdatabuffer) == 24, "layout");
static_assert(sizeof(_grabmsg_copydata) == 40, "layout");
static_assert(sizeof(_grabmsg_feature) == 160, "layout");
static_assert(sizeof(_grabmsg_filterinfo) == 24, "layout");
static_assert(sizeof(_grabmsg_valueclip) == 28, "layout");
static_assert(sizeof(_grabmsg_allocbuffer) == 144, "layout");
static_assert(offsetof(_grabmsg_allocbuffer, user) == 80, "layout");
// Pins the pointer near the end, so a field added or removed earlier in this long record is caught
// even if the total size happens to stay 144.
static_assert(offsetof(_grabmsg_allocbuffer, areas) == 128, "layout");
static_assert(sizeof(_grabmsg_attachbuffer) == 112, "layout");
static_assert(offsetof(_grabmsg_attachbuffer, user) == 88, "layout");
static_assert(sizeof(_grabmsg_copyframe) == 80, "layout");
static_assert(offsetof(_grabmsg_copyframe, footerdst) == 72, "layout");
