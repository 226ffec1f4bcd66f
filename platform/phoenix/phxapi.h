/* Our stand-in of the Active Silicon Phoenix API: the calls the kit makes of
 * the Phoenix library, with types and values of our own (those the kit's
 * behaviour depends on are the library's: the status numbers 22, 36 and 50,
 * the interrupt bits, the board information bits, the cache options, the
 * CC line words, the multi-image buffer get, the stream buffer parameters,
 * the layout of the PCIe link word, and a board's number in the low three
 * bits of its id, which is also its PHX_BOARD_NUMBER_n). Built as
 * libphxapi.so so that the grabber framework's Phoenix serial port and the
 * Phoenix grabber module run without the vendor's library, over a simulated
 * board set (phxsim.h). The phxsim_ functions script the simulation for
 * tests.
 *
 * Parameter ids keep their two low bits free for the options PHX_CACHE_FLUSH
 * and PHX_FORCE_REWRITE; a parameter's named values are its id plus 1..255
 * (the generic PHX_ENABLE and PHX_DISABLE, the board and channel numbers and
 * the bit-field words are plain numbers). */
#pragma once

#include <stdint.h>

#include "portablelnx.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void *tHandle;
typedef int32_t etStat;	/* 0 success, any other value a failure */
typedef uint32_t etParam;
typedef uint32_t etAcq;
typedef uint32_t etCamConfigLoad;
typedef uint32_t etCamConfigSave;
typedef uint32_t etBufferParam;
typedef uint32_t etControlPort;

/* Error handler given to PHX_Create and PHX_CameraConfigLoad. */
typedef void (*etPhxErrHandler)(const char *function, etStat status, const char *text);
/* Event callback of PHX_START: the handle, the interrupt bits and the
 * context set with PHX_EVENT_CONTEXT. Runs on the channel's event thread. */
typedef void (*etPhxCallback)(tHandle handle, uint32_t events, void *context);

enum {
	PHX_OK = 0,
	PHX_ERROR_BAD_HANDLE = -1,
	PHX_ERROR_BAD_PARAM = -2,
	PHX_ERROR_FILE_OPEN_FAILED = -3,
	PHX_ERROR_TIMEOUT = -4,
	PHX_ERROR_OPEN_FAILED = -5,
	PHX_ERROR_NO_BUFFER = -6,
	PHX_ERROR_REFUSED = -7,
	PHX_ERROR_NOT_OPEN = -8,
	/* The library's own numbers. */
	PHX_ERROR_ACQUISITION_STARTED = 22,
	PHX_ERROR_CXP_INVALID_CONTROL = 36,
	PHX_ERROR_CXP_INITIAL_ACK_TIMEOUT = 50,
};

/* Board and channel selection. PHX_BOARD_NUMBER takes PHX_BOARD1..7 (also
 * named PHX_BOARD_NUMBER_1..7: the board number in the low three bits) or
 * PHX_BOARD_NUMBER_AUTO, and PHX_CHANNEL_NUMBER the channel numbers
 * PHX_CHANNEL_NUMBER_1..8 (the channel in bits 8-11). The word of
 * PHX_CameraConfigLoad is a board number and a channel number (PHX_CHANNEL_A
 * and PHX_CHANNEL_B are channels 1 and 2) with PHX_DIGITAL and
 * PHX_NO_RECONFIGURE ored in. */
enum {
	PHX_BOARD_NUMBER_AUTO = 0,
	PHX_BOARD1 = 1,
	PHX_BOARD2 = 2,
	PHX_BOARD3 = 3,
	PHX_BOARD4 = 4,
	PHX_BOARD5 = 5,
	PHX_BOARD6 = 6,
	PHX_BOARD7 = 7,
	PHX_BOARD_NUMBER_1 = PHX_BOARD1,
	PHX_BOARD_NUMBER_2 = PHX_BOARD2,
	PHX_BOARD_NUMBER_3 = PHX_BOARD3,
	PHX_BOARD_NUMBER_4 = PHX_BOARD4,
	PHX_BOARD_NUMBER_5 = PHX_BOARD5,
	PHX_BOARD_NUMBER_6 = PHX_BOARD6,
	PHX_BOARD_NUMBER_7 = PHX_BOARD7,
	PHX_CHANNEL_NUMBER_1 = 0x0100,
	PHX_CHANNEL_NUMBER_2 = 0x0200,
	PHX_CHANNEL_NUMBER_3 = 0x0300,
	PHX_CHANNEL_NUMBER_4 = 0x0400,
	PHX_CHANNEL_A = PHX_CHANNEL_NUMBER_1,
	PHX_CHANNEL_B = PHX_CHANNEL_NUMBER_2,
	PHX_DIGITAL = 0x010000,
	PHX_NO_RECONFIGURE = 0x100000,
};

/* Options added to a parameter id. */
enum {
	PHX_CACHE_FLUSH = 0x1,
	PHX_FORCE_REWRITE = 0x2,
};

/* Parameters. */
enum {
	PHX_BOARD_INFO = 0x0100,
	PHX_COMMS_SPEED = 0x0200,
	PHX_COMMS_INCOMING = 0x0300,
	PHX_COMMS_OUTGOING = 0x0400,
	PHX_ACQ_CONTINUOUS = 0x0500,
	PHX_ACQ_NUM_IMAGES = 0x0600,
	PHX_ACQ_NUM_BUFFERS = PHX_ACQ_NUM_IMAGES,
	PHX_ACQ_SKIP = 0x0700,
	PHX_FGTRIG_SRC = 0x0800,
	PHX_FGTRIG_MODE = 0x0900,
	PHX_ACQ_FIELD_MODE = 0x0A00,
	PHX_ACQ_XSUB = 0x0B00,
	PHX_ACQ_YSUB = 0x0C00,
	PHX_CAM_ACTIVE_XLENGTH = 0x0D00,
	PHX_CAM_ACTIVE_YLENGTH = 0x0E00,
	PHX_CAM_ACTIVE_XOFFSET = 0x0F00,
	PHX_CAM_ACTIVE_YOFFSET = 0x1000,
	PHX_CAM_CLOCK_POLARITY = 0x1100,
	PHX_CAM_FORMAT = 0x1200,
	PHX_CAM_NUM_TAPS = 0x1300,
	PHX_CAM_SRC_DEPTH = 0x1400,
	PHX_CAM_SRC_COL = 0x1500,
	PHX_CAM_HTAP_DIR = 0x1600,
	PHX_CAM_HTAP_TYPE = 0x1700,
	PHX_CAM_HTAP_NUM = 0x1800,
	PHX_CAM_VTAP_DIR = 0x1900,
	PHX_CAM_VTAP_TYPE = 0x1A00,
	PHX_CAM_VTAP_NUM = 0x1B00,
	PHX_CAM_TYPE = 0x1C00,
	PHX_CAM_XBINNING = 0x1D00,
	PHX_CAM_YBINNING = 0x1E00,
	PHX_COMMS_DATA = 0x1F00,
	PHX_COMMS_FLOW = 0x2000,
	PHX_COMMS_PARITY = 0x2100,
	PHX_COMMS_STANDARD = 0x2200,
	PHX_COMMS_STOP = 0x2300,
	PHX_DATASRC = 0x2400,
	PHX_DATASTREAM_VALID = 0x2500,
	PHX_BUS_FORMAT = 0x2600,
	PHX_DST_PTR_TYPE = 0x2700,
	PHX_DST_PTRS_VIRT = 0x2800,
	PHX_DUMMY_PARAM = 0x2900,
	PHX_ERROR_FIRST_ERRNUM = 0x2A00,
	PHX_ERROR_FIRST_ERRSTRING = 0x2B00,
	PHX_ERROR_HANDLER = 0x2C00,
	PHX_ERROR_LAST_ERRNUM = 0x2D00,
	PHX_ERROR_LAST_ERRSTRING = 0x2E00,
	PHX_COUNTE1_VALUE_NOW = 0x2F00,
	PHX_NUM_BOARDS = 0x3000,
	PHX_IO_CCIO_A = 0x3100,
	PHX_IO_CCIO_A_OUT = 0x3200,
	PHX_IO_CCIO_B = 0x3300,
	PHX_IO_CCIO_B_OUT = 0x3400,
	PHX_IO_OPTO_SET = 0x3500,
	PHX_IO_OPTO_CLR = 0x3600,
	PHX_IO_OPTO = 0x3700,
	PHX_IO_TTL_A = 0x3800,
	PHX_IO_TTL_A_OUT = 0x3900,
	PHX_IO_TTL_B = 0x3A00,
	PHX_IO_TTL_B_OUT = 0x3B00,
	PHX_TIMEOUT_CAPTURE = 0x3C00,
	PHX_TIMEOUT_DMA = 0x3D00,
	PHX_TIMEOUT_TRIGGER = 0x3E00,
	PHX_INTRPT_SET = 0x3F00,
	PHX_INTRPT_CLR = 0x4000,
	PHX_REV_HW = 0x4100,
	PHX_REV_HW_MAJOR = 0x4200,
	PHX_REV_HW_MINOR = 0x4300,
	PHX_REV_SW = 0x4400,
	PHX_REV_SW_MAJOR = 0x4500,
	PHX_REV_SW_MINOR = 0x4600,
	PHX_REV_SW_SUBMINOR = 0x4700,
	PHX_ROI_DST_XOFFSET = 0x4800,
	PHX_ROI_DST_YOFFSET = 0x4900,
	PHX_ROI_SRC_XOFFSET = 0x4A00,
	PHX_ROI_SRC_YOFFSET = 0x4B00,
	PHX_ROI_XLENGTH = 0x4C00,
	PHX_ROI_YLENGTH = 0x4D00,
	PHX_BUF_DST_XLENGTH = 0x4E00,
	PHX_BUF_DST_YLENGTH = 0x4F00,
	PHX_ACQ_STATUS = 0x5000,
	PHX_BOARD_PROPERTIES = 0x5100,
	PHX_ROI_XLENGTH_SCALED = 0x5200,
	PHX_ROI_YLENGTH_SCALED = 0x5300,
	PHX_BUF_SET = 0x5400,
	PHX_BUF_SET_COLOUR = 0x5500,
	PHX_LUT_COUNT = 0x5600,
	PHX_LUT_INFO = 0x5700,
	PHX_REV_HW_SUBMINOR = 0x5800,
	PHX_LUT_CORRECT = 0x5900,
	PHX_LINETRIG_SRC = 0x5A00,
	PHX_LINETRIG_TIMER_CTRL = 0x5B00,
	PHX_TIMERA1_PERIOD = 0x5C00,
	PHX_CAMTRIG_SRC = 0x5D00,
	PHX_EXP_CTRLIO_1 = 0x5E00,
	PHX_TIMERM1_WIDTH = 0x5F00,
	PHX_EXP_CTRLIO_2 = 0x6000,
	PHX_TIMERM2_WIDTH = 0x6100,
	PHX_EXP_LINESTART = 0x6200,
	PHX_FGTRIG_DELAY_MODE = 0x6300,
	PHX_TIMERD1_VALUE = 0x6400,
	PHX_EVENTCOUNT_SRC = 0x6500,
	PHX_EVENTGATE_SRC = 0x6600,
	PHX_CAM_HTAP_ORDER = 0x6700,
	PHX_CAM_VTAP_ORDER = 0x6800,
	PHX_EVENT_CONTEXT = 0x6900,
	PHX_CAM_DATA_VALID = 0x6A00,
	PHX_COUNT_BUFFER_READY = 0x6B00,
	PHX_COUNT_BUFFER_READY_NOW = 0x6C00,
	PHX_BIT_SHIFT = 0x6D00,
	PHX_IO_CCIO = 0x6E00,
	PHX_IO_CCIO_OUT = 0x6F00,
	PHX_IO_TTL = 0x7000,
	PHX_IO_TTL_OUT = 0x7100,
	PHX_IO_OPTO_A = 0x7200,
	PHX_IO_OPTO_B = 0x7300,
	PHX_IO_TIMER_A1_PERIOD = 0x7400,
	PHX_IO_TIMER_A2_PERIOD = 0x7500,
	PHX_IO_TIMER_B1_PERIOD = 0x7600,
	PHX_IO_TIMER_B2_PERIOD = 0x7700,
	PHX_IO_OPTO_OUT = 0x7800,
	PHX_IO_OPTO_A_OUT = 0x7900,
	PHX_IO_OPTO_B_OUT = 0x7A00,
	PHX_FGTRIG_ALIGN = 0x7B00,
	PHX_DST_ENDIAN = 0x7C00,
	PHX_ACQ_CHAIN = 0x7D00,
	PHX_ACQ_BLOCKING = 0x7E00,
	PHX_DST_PTRS_PHYS32 = 0x7F00,
	PHX_DATARATE_TEST = 0x8000,
	PHX_CAM_CLOCK_MAX = 0x8100,
	PHX_COUNTE1_VALUE_DB = 0x8200,
	PHX_CHAN_SYNC_MODE = 0x8300,
	PHX_ACQ_BUFFER_START = 0x8400,
	PHX_LUT_BYPASS = 0x8500,
	PHX_COMMS_PORT_NAME = 0x8600,
	PHX_CVB_PARAM = 0x8700,
	PHX_USR_FORMAT = 0x8800,
	PHX_ACQ_AUTO_RESTART = 0x8900,
	PHX_ACQ_HSCALE = 0x8A00,
	PHX_MERGE_CHAN = 0x8B00,
	PHX_MERGE_INTRPT_SET = 0x8C00,
	PHX_MERGE_INTRPT_CLR = 0x8D00,
	PHX_CLSER_INDEX = 0x8E00,
	PHX_FIFO_BUFFER_COUNT = 0x8F00,
	PHX_REV_FW_FLASH = 0x9000,
	PHX_REV_FW_LIB = 0x9100,
	PHX_PCIE_INFO = 0x9200,
	PHX_TAP_MODE = 0x9300,
	PHX_ACQ_IMAGES_PER_BUFFER = 0x9400,
	PHX_DST_PTRS_PHYS64 = 0x9500,
	PHX_CAM_VTAP_INTERLEAVE_NUM = 0x9600,
	PHX_REV_DRV = 0x9700,
	PHX_DST_FORMAT = 0x9800,
	PHX_STATUS = 0x9900,
	PHX_LINETRIG_TIMER_PERIOD = 0x9A00,
	PHX_EXPTRIG_SRC = 0x9B00,
	PHX_IO_TIMER_1_PERIOD = 0x9C00,
	PHX_IO_TIMER_2_PERIOD = 0x9D00,
	PHX_LUT_SHIFT = 0x9E00,
	PHX_CONFIG_FILE = 0x9F00,
	PHX_BOARD_VARIANT = 0xA000,
	PHX_BOARD_NUMBER = 0xA100,
	PHX_CHANNEL_NUMBER = 0xA200,
	PHX_CONFIG_MODE = 0xA300,
	PHX_CL_INFO = 0xA400,
	PHX_CXP_INFO = PHX_CL_INFO,
	PHX_CXP_BITRATE = 0xA500,
	PHX_CXP_DISCOVERY = 0xA600,
	PHX_CXP_ERRCOUNT_CRC_STREAM = 0xA700,
	PHX_CAMTRIG_CXPTRIG_SRC = 0xA800,
	PHX_CAMTRIG_CXPTRIG_MODE = 0xA900,
	PHX_IMAGE_TIMESTAMP_MODE = 0xAA00,
	PHX_STR_DESIGN_FLASH = 0xAB00,
};

/* Generic switch values. */
enum {
	PHX_ENABLE = 1,
	PHX_DISABLE = 2,
};

/* Named values (parameter id plus 1..255). */
enum {
	PHX_CAM_CLOCK_POS = PHX_CAM_CLOCK_POLARITY + 1,
	PHX_CAM_CLOCK_NEG = PHX_CAM_CLOCK_POLARITY + 2,
	PHX_CAM_HTAP_LEFT = PHX_CAM_HTAP_DIR + 1,
	PHX_CAM_HTAP_RIGHT = PHX_CAM_HTAP_DIR + 2,
	PHX_CAM_HTAP_CONVERGE = PHX_CAM_HTAP_DIR + 3,
	PHX_CAM_HTAP_LINEAR = PHX_CAM_HTAP_TYPE + 1,
	PHX_CAM_HTAP_OFFSET_1 = PHX_CAM_HTAP_TYPE + 2,
	PHX_CAM_HTAP_SPAN = PHX_CAM_HTAP_TYPE + 3,
	PHX_CAM_VTAP_TOP = PHX_CAM_VTAP_DIR + 1,
	PHX_CAM_VTAP_BOTTOM = PHX_CAM_VTAP_DIR + 2,
	PHX_CAM_VTAP_CONVERGE = PHX_CAM_VTAP_DIR + 3,
	PHX_CAM_VTAP_DIVERGE = PHX_CAM_VTAP_DIR + 4,
	PHX_CAM_VTAP_LINEAR = PHX_CAM_VTAP_TYPE + 1,
	PHX_CAM_VTAP_OFFSET = PHX_CAM_VTAP_TYPE + 2,
	PHX_CAM_AREASCAN_ROI = PHX_CAM_TYPE + 1,
	PHX_CAM_LINESCAN_ROI = PHX_CAM_TYPE + 2,
	PHX_COMMS_DATA_7 = PHX_COMMS_DATA + 1,
	PHX_COMMS_DATA_8 = PHX_COMMS_DATA + 2,
	PHX_COMMS_FLOW_NONE = PHX_COMMS_FLOW + 1,
	PHX_COMMS_FLOW_HW = PHX_COMMS_FLOW + 2,
	PHX_COMMS_PARITY_NONE = PHX_COMMS_PARITY + 1,
	PHX_COMMS_PARITY_EVEN = PHX_COMMS_PARITY + 2,
	PHX_COMMS_PARITY_ODD = PHX_COMMS_PARITY + 3,
	PHX_COMMS_STOP_1 = PHX_COMMS_STOP + 1,
	PHX_COMMS_STOP_2 = PHX_COMMS_STOP + 2,
	PHX_DST_PTR_INTERNAL = PHX_DST_PTR_TYPE + 1,
	PHX_DST_PTR_USER_VIRT = PHX_DST_PTR_TYPE + 2,
	PHX_DST_PTR_USER_PHYS = PHX_DST_PTR_TYPE + 3,
	PHX_DST_FORMAT_Y8 = PHX_DST_FORMAT + 1,
	PHX_DST_FORMAT_Y12 = PHX_DST_FORMAT + 2,
	PHX_DST_FORMAT_Y16 = PHX_DST_FORMAT + 3,
	PHX_DST_FORMAT_BGR24 = PHX_DST_FORMAT + 4,
	PHX_DST_FORMAT_BGR48 = PHX_DST_FORMAT + 5,
	PHX_DST_FORMAT_RGB48 = PHX_DST_FORMAT + 6,
	PHX_DST_FORMAT_RGB24 = PHX_DST_FORMAT + 7,
	PHX_DST_FORMAT_2Y12 = PHX_DST_FORMAT + 8,
	PHX_DST_FORMAT_Y12_PACKED = PHX_DST_FORMAT + 9,
	PHX_STATUS_IDLE = PHX_STATUS + 1,
	PHX_STATUS_ACQ_IN_PROGRESS = PHX_STATUS + 2,
	PHX_EXPTRIG_NONE = PHX_EXPTRIG_SRC + 1,
	PHX_EXPTRIG_SWTRIG = PHX_EXPTRIG_SRC + 2,
	PHX_EXPTRIG_TIMER = PHX_EXPTRIG_SRC + 3,
	PHX_LINETRIG_NONE = PHX_LINETRIG_SRC + 1,
	PHX_LINETRIG_TIMER = PHX_LINETRIG_SRC + 2,
	PHX_LINETRIG_TIMER_START = PHX_LINETRIG_TIMER_CTRL + 1,
	PHX_LINETRIG_TIMER_STOP = PHX_LINETRIG_TIMER_CTRL + 2,
	PHX_CHAN_SYNC_NONE = PHX_CHAN_SYNC_MODE + 1,
	PHX_CHAN_SYNC_ACQEXPTRIG = PHX_CHAN_SYNC_MODE + 2,
	PHX_CONFIG_NORMAL = PHX_CONFIG_MODE + 1,
	PHX_CONFIG_ACQ_ONLY = PHX_CONFIG_MODE + 2,
	PHX_CXP_DISCOVERY_1X = PHX_CXP_DISCOVERY + 1,
	PHX_CXP_DISCOVERY_2X = PHX_CXP_DISCOVERY + 2,
	PHX_CXP_DISCOVERY_4X = PHX_CXP_DISCOVERY + 3,
	PHX_CAMTRIG_CXPTRIG_NONE = PHX_CAMTRIG_CXPTRIG_SRC + 1,
	PHX_CAMTRIG_CXPTRIG_TIMERM1_CHX = PHX_CAMTRIG_CXPTRIG_SRC + 2,
	PHX_CAMTRIG_CXPTRIG_SWTRIG_CHX = PHX_CAMTRIG_CXPTRIG_SRC + 3,
	PHX_CAMTRIG_CXPTRIG_RISEFALL = PHX_CAMTRIG_CXPTRIG_MODE + 1,
	PHX_CAMTRIG_CXPTRIG_RISEFALL_INV = PHX_CAMTRIG_CXPTRIG_MODE + 2,
	PHX_IMAGE_TIMESTAMP_NONE = PHX_IMAGE_TIMESTAMP_MODE + 1,
	PHX_IMAGE_TIMESTAMP_MODE2 = PHX_IMAGE_TIMESTAMP_MODE + 2,
};

/* Bits of PHX_BOARD_INFO. */
enum {
	PHX_BOARD_INFO_LVDS = 0x40,
	PHX_BOARD_INFO_CL = 0x80,
	PHX_BOARD_INFO_PCI_32B = 0x10,
	PHX_BOARD_INFO_PCI_64B = 0x20,
	PHX_BOARD_INFO_PCI_EXPRESS = 0x400,
	PHX_BOARD_INFO_BOARD_64B = 0x200000,
};

/* Bits of PHX_CL_INFO / PHX_CXP_INFO. */
enum {
	PHX_CL_CAMERA_CONNECTED = 0x1,
	PHX_CXP_CAMERA_DISCOVERED = 0x1,
	PHX_CXP_LINK1_USED = 0x100,
	PHX_CXP_LINK1_MASTER = 0x200,
	PHX_CXP_LINK2_USED = 0x400,
	PHX_CXP_LINK2_MASTER = 0x800,
	PHX_CXP_LINK3_USED = 0x1000,
	PHX_CXP_LINK3_MASTER = 0x2000,
	PHX_CXP_LINK4_USED = 0x4000,
	PHX_CXP_LINK4_MASTER = 0x8000,
};

/* PHX_PCIE_INFO: the link generation in bits 0-1 (1 to 3, 0 not given) and
 * the link width in bits 2-4 (the seven widths in order, 0 not given); the
 * bits above are not part of the link. */
enum {
	PHX_PCIE_INFO_LINK_GEN_MASK = 0x3,
	PHX_PCIE_INFO_LINK_GEN1 = 1,
	PHX_PCIE_INFO_LINK_GEN2 = 2,
	PHX_PCIE_INFO_LINK_GEN3 = 3,
	PHX_PCIE_INFO_LINK_X_MASK = 0x7 << 2,
	PHX_PCIE_INFO_LINK_X1 = 1 << 2,
	PHX_PCIE_INFO_LINK_X2 = 2 << 2,
	PHX_PCIE_INFO_LINK_X4 = 3 << 2,
	PHX_PCIE_INFO_LINK_X8 = 4 << 2,
	PHX_PCIE_INFO_LINK_X12 = 5 << 2,
	PHX_PCIE_INFO_LINK_X16 = 6 << 2,
	PHX_PCIE_INFO_LINK_X32 = 7 << 2,
};

/* Interrupt bits of PHX_INTRPT_SET and of the event callback. */
enum {
	PHX_INTRPT_BUFFER_READY = 0x2,
	PHX_INTRPT_FIFO_OVERFLOW = 0x4,
	PHX_INTRPT_FRAME_START = 0x20,
	PHX_INTRPT_FRAME_END = 0x40,
	PHX_INTRPT_TIMEOUT = 0x800,
	PHX_INTRPT_CXP_ERROR = 0x4000,
	PHX_INTRPT_GLOBAL_ENABLE = (int)0x80000000,
};

/* Acquisition operations of PHX_Acquire and PHX_StreamRead. The buffer get
 * for several images per buffer carries 0x0F00 in its low half. */
enum {
	PHX_START = (int)0xC0000000,
	PHX_CHECK_AND_WAIT = (int)0xC0010000,
	PHX_CHECK_AND_RETURN = (int)0xC0020000,
	PHX_BUFFER_GET = (int)0xC0030000,
	PHX_STOP = (int)0xC0040000,
	PHX_ABORT = (int)0xC0050000,
	PHX_BUFFER_RELEASE = (int)0xC0060000,
	PHX_BUFFER_ABORT = (int)0xC0070000,
	PHX_EVENT_HANDLER = (int)0xC0080000,
	PHX_START_IMMEDIATELY = (int)0xC0090000,
	PHX_EXPOSE = (int)0xC00A0000,
	PHX_UNLOCK = (int)0xC00B0000,
	PHX_AUTO_WHITE_BALANCE = (int)0xC00C0000,
	PHX_AUTO_RESTART = (int)0xC00D0000,
	PHX_USER_LOCK = (int)0xC00E0000,
	PHX_USER_UNLOCK = (int)0xC00F0000,
	PHX_BUFFER_OBJECT_GET = (int)0xC0100000,
	PHX_BUFFER_GET_MULTI = (int)0xC0030F00,
};

/* Parameters of a stream buffer object. */
enum {
	PHX_BUFFER_VIRTUAL_ADDR = 0,
	PHX_BUFFER_CONTEXT = 1,
	PHX_BUFFER_TIMESTAMP_ADDR = 5,
};

/* Register ports of PHX_ControlRead and PHX_ControlWrite. */
enum {
	PHX_REGISTER_HOST = 1,
	PHX_REGISTER_DEVICE = 2,
	PHX_COMMS_PORT = 3,
};

enum {
	PHX_SAVE_ALL = 0x7,
};

/* One user buffer of PHX_DST_PTRS_VIRT; the array ends with a null address. */
typedef struct {
	void *pvAddress;
	void *pvContext;
} stImageBuff;

/* A memory range of PHX_USER_LOCK and PHX_USER_UNLOCK. */
typedef struct {
	void *pvAddress;
	uint64_t qwSizeBytes;
} stUserBuff;

/* The look-up table record of PHX_LUT_INFO. */
typedef struct {
	uint32_t dwLut;
	uint32_t dwColour;
	uint32_t dwTap;
	uint32_t dwEntries;
	uint16_t *pwLutData;
} stLutInfo;

ZELO_EXPORT etStat PHX_Create(tHandle *handle, etPhxErrHandler errorhandler);
ZELO_EXPORT etStat PHX_Open(tHandle handle);
ZELO_EXPORT etStat PHX_Close(tHandle *handle);
ZELO_EXPORT etStat PHX_Destroy(tHandle *handle);
ZELO_EXPORT etStat PHX_CameraConfigLoad(tHandle *handle, const char *configfile, uint32_t boardchannel, void *errorhandler);
ZELO_EXPORT etStat PHX_CameraConfigSave(tHandle handle, const char *file, etCamConfigSave mode);
ZELO_EXPORT etStat PHX_CameraRelease(tHandle *handle);
ZELO_EXPORT etStat PHX_ParameterGet(tHandle handle, etParam param, void *value);
ZELO_EXPORT etStat PHX_ParameterSet(tHandle handle, etParam param, void *value);
ZELO_EXPORT etStat PHX_Acquire(tHandle handle, etAcq operation, void *argument);
ZELO_EXPORT etStat PHX_StreamRead(tHandle handle, etAcq operation, void *buffer);
ZELO_EXPORT etStat PHX_BufferParameterGet(tHandle handle, tHandle buffer, etBufferParam param, void *value);
ZELO_EXPORT etStat PHX_CommsReceive(tHandle handle, uint8_t *buffer, uint32_t *count, uint32_t timeout);
ZELO_EXPORT etStat PHX_CommsTransmit(tHandle handle, const uint8_t *buffer, uint32_t *count, uint32_t timeout);
ZELO_EXPORT etStat PHX_ControlRead(tHandle handle, etControlPort port, uint32_t *address, uint8_t *buffer, uint32_t *count, uint32_t timeout);
ZELO_EXPORT etStat PHX_ControlWrite(tHandle handle, etControlPort port, uint32_t *address, uint8_t *buffer, uint32_t *count, uint32_t timeout);

/* Simulation control of the single serial line that channels without a
 * described camera share (the configuration loads of the serial port). */
ZELO_EXPORT void phxsim_reset(void);
/* Queues bytes the camera sends; each call is one piece that arrives whole. */
ZELO_EXPORT void phxsim_push_incoming(const char *data, int len);
/* Copies what was transmitted since the last reset; answers its length. */
ZELO_EXPORT int phxsim_get_transmitted(char *buffer, int size);
ZELO_EXPORT uint32_t phxsim_get_speed(void);
ZELO_EXPORT void phxsim_set_boardinfo(uint32_t info);
/* Non-zero makes the next configuration loads fail. */
ZELO_EXPORT void phxsim_fail_configload(int fail);
/* Rates the simulated line refuses (0 accepts every rate). */
ZELO_EXPORT void phxsim_refuse_speed(uint32_t speed);
/* Board and channel word of the last configuration load. */
ZELO_EXPORT uint32_t phxsim_get_boardchannel(void);

#ifdef __cplusplus
}
#endif

#include "phxapi_board.h"
