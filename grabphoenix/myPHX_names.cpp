// Names of Phoenix parameter ids, acquisition operations, buffer
// parameters and write options for the Phoenix log. An id a table does not
// hold is formatted into the caller's buffer, so that threads naming such
// ids at once do not share a text.
#include "myPHX_names.h"

#include <stdio.h>

#include "phxapi.h"

namespace {

// Turns numeric ids into the text that goes into a log line. Three tables of id and name pairs
// share one linear search, and the public functions differ in the table they pick and in whether
// option bits are cleared first. Write options need no table, as their four combinations are
// spelled out in a switch. A returned pointer leads either to constant text or into the phxname
// the caller passed, so it must not be used after that phxname is gone.
struct NAMEROW
{
	uint32_t id;
	// Null marks the end row. The search tests the name and not the id, so a real id of 0 could
	// stand in a table before its end.
	const char *name;
};

// Ids are held without option bits, because etParam2text clears the two low bits before it
// searches. A new parameter must go above the null row, or the search stops before it.
const NAMEROW paramnames[] = {
	{ PHX_ACQ_CONTINUOUS, "PHX_ACQ_CONTINUOUS" },
	{ PHX_ACQ_NUM_IMAGES, "PHX_ACQ_NUM_IMAGES" },
	{ PHX_CAM_ACTIVE_XLENGTH, "PHX_CAM_ACTIVE_XLENGTH" },
	{ PHX_CAM_ACTIVE_YLENGTH, "PHX_CAM_ACTIVE_YLENGTH" },
	{ PHX_CAM_ACTIVE_XOFFSET, "PHX_CAM_ACTIVE_XOFFSET" },
	{ PHX_CAM_ACTIVE_YOFFSET, "PHX_CAM_ACTIVE_YOFFSET" },
	{ PHX_CAM_CLOCK_POLARITY, "PHX_CAM_CLOCK_POLARITY" },
	{ PHX_CAM_SRC_DEPTH, "PHX_CAM_SRC_DEPTH" },
	{ PHX_CAM_SRC_COL, "PHX_CAM_SRC_COL" },
	{ PHX_CAM_HTAP_DIR, "PHX_CAM_HTAP_DIR" },
	{ PHX_CAM_HTAP_TYPE, "PHX_CAM_HTAP_TYPE" },
	{ PHX_CAM_HTAP_NUM, "PHX_CAM_HTAP_NUM" },
	{ PHX_CAM_VTAP_DIR, "PHX_CAM_VTAP_DIR" },
	{ PHX_CAM_VTAP_TYPE, "PHX_CAM_VTAP_TYPE" },
	{ PHX_CAM_VTAP_NUM, "PHX_CAM_VTAP_NUM" },
	{ PHX_CAM_TYPE, "PHX_CAM_TYPE" },
	{ PHX_COMMS_DATA, "PHX_COMMS_DATA" },
	{ PHX_COMMS_FLOW, "PHX_COMMS_FLOW" },
	{ PHX_COMMS_INCOMING, "PHX_COMMS_INCOMING" },
	{ PHX_COMMS_OUTGOING, "PHX_COMMS_OUTGOING" },
	{ PHX_COMMS_PARITY, "PHX_COMMS_PARITY" },
	{ PHX_COMMS_SPEED, "PHX_COMMS_SPEED" },
	{ PHX_COMMS_STANDARD, "PHX_COMMS_STANDARD" },
	{ PHX_COMMS_STOP, "PHX_COMMS_STOP" },
	{ PHX_DST_FORMAT, "PHX_DST_FORMAT" },
	{ PHX_DST_PTR_TYPE, "PHX_DST_PTR_TYPE" },
	{ PHX_DST_PTRS_VIRT, "PHX_DST_PTRS_VIRT" },
	{ PHX_IO_CCIO_A, "PHX_IO_CCIO_A" },
	{ PHX_IO_CCIO_A_OUT, "PHX_IO_CCIO_A_OUT" },
	{ PHX_IO_CCIO_B, "PHX_IO_CCIO_B" },
	{ PHX_IO_CCIO_B_OUT, "PHX_IO_CCIO_B_OUT" },
	{ PHX_TIMEOUT_DMA, "PHX_TIMEOUT_DMA" },
	{ PHX_INTRPT_SET, "PHX_INTRPT_SET" },
	{ PHX_INTRPT_CLR, "PHX_INTRPT_CLR" },
	{ PHX_REV_HW, "PHX_REV_HW" },
	{ PHX_REV_SW, "PHX_REV_SW" },
	{ PHX_ROI_DST_XOFFSET, "PHX_ROI_DST_XOFFSET" },
	{ PHX_ROI_DST_YOFFSET, "PHX_ROI_DST_YOFFSET" },
	{ PHX_ROI_SRC_XOFFSET, "PHX_ROI_SRC_XOFFSET" },
	{ PHX_ROI_SRC_YOFFSET, "PHX_ROI_SRC_YOFFSET" },
	{ PHX_ROI_XLENGTH, "PHX_ROI_XLENGTH" },
	{ PHX_ROI_YLENGTH, "PHX_ROI_YLENGTH" },
	{ PHX_BUF_DST_XLENGTH, "PHX_BUF_DST_XLENGTH" },
	{ PHX_BUF_DST_YLENGTH, "PHX_BUF_DST_YLENGTH" },
	{ PHX_STATUS, "PHX_STATUS" },
	{ PHX_LUT_INFO, "PHX_LUT_INFO" },
	{ PHX_LINETRIG_SRC, "PHX_LINETRIG_SRC" },
	{ PHX_LINETRIG_TIMER_CTRL, "PHX_LINETRIG_TIMER_CTRL" },
	{ PHX_LINETRIG_TIMER_PERIOD, "PHX_LINETRIG_TIMER_PERIOD" },
	{ PHX_EXPTRIG_SRC, "PHX_EXPTRIG_SRC" },
	{ PHX_IO_TIMER_1_PERIOD, "PHX_IO_TIMER_1_PERIOD" },
	{ PHX_IO_TIMER_2_PERIOD, "PHX_IO_TIMER_2_PERIOD" },
	{ PHX_CAM_HTAP_ORDER, "PHX_CAM_HTAP_ORDER" },
	{ PHX_CAM_DATA_VALID, "PHX_CAM_DATA_VALID" },
	{ PHX_LUT_SHIFT, "PHX_LUT_SHIFT" },
	{ PHX_IO_CCIO, "PHX_IO_CCIO" },
	{ PHX_IO_CCIO_OUT, "PHX_IO_CCIO_OUT" },
	{ PHX_IO_TIMER_A1_PERIOD, "PHX_IO_TIMER_A1_PERIOD" },
	{ PHX_IO_TIMER_A2_PERIOD, "PHX_IO_TIMER_A2_PERIOD" },
	{ PHX_IO_TIMER_B1_PERIOD, "PHX_IO_TIMER_B1_PERIOD" },
	{ PHX_IO_TIMER_B2_PERIOD, "PHX_IO_TIMER_B2_PERIOD" },
	{ PHX_ACQ_BLOCKING, "PHX_ACQ_BLOCKING" },
	{ PHX_DATARATE_TEST, "PHX_DATARATE_TEST" },
	{ PHX_CHAN_SYNC_MODE, "PHX_CHAN_SYNC_MODE" },
	{ PHX_ACQ_BUFFER_START, "PHX_ACQ_BUFFER_START" },
	{ PHX_LUT_BYPASS, "PHX_LUT_BYPASS" },
	{ PHX_REV_FW_LIB, "PHX_REV_FW_LIB" },
	{ PHX_PCIE_INFO, "PHX_PCIE_INFO" },
	{ PHX_ACQ_IMAGES_PER_BUFFER, "PHX_ACQ_IMAGES_PER_BUFFER" },
	{ PHX_CONFIG_FILE, "PHX_CONFIG_FILE" },
	{ PHX_BOARD_VARIANT, "PHX_BOARD_VARIANT" },
	{ PHX_BOARD_NUMBER, "PHX_BOARD_NUMBER" },
	{ PHX_CHANNEL_NUMBER, "PHX_CHANNEL_NUMBER" },
	{ PHX_CONFIG_MODE, "PHX_CONFIG_MODE" },
	{ PHX_CL_INFO, "PHX_CL_INFO" },
	{ PHX_CXP_BITRATE, "PHX_CXP_BITRATE" },
	{ PHX_CXP_DISCOVERY, "PHX_CXP_DISCOVERY" },
	{ PHX_CXP_ERRCOUNT_CRC_STREAM, "PHX_CXP_ERRCOUNT_CRC_STREAM" },
	{ PHX_CAMTRIG_CXPTRIG_SRC, "PHX_CAMTRIG_CXPTRIG_SRC" },
	{ PHX_CAMTRIG_CXPTRIG_MODE, "PHX_CAMTRIG_CXPTRIG_MODE" },
	{ PHX_IMAGE_TIMESTAMP_MODE, "PHX_IMAGE_TIMESTAMP_MODE" },
	{ 0, nullptr },
};

// Operations are matched on the whole value, with no bits cleared. One that is absent here still
// reaches the log, as its number.
const NAMEROW acqnames[] = {
	{ (uint32_t)PHX_START, "PHX_START" },
	{ (uint32_t)PHX_CHECK_AND_WAIT, "PHX_CHECK_AND_WAIT" },
	{ (uint32_t)PHX_CHECK_AND_RETURN, "PHX_CHECK_AND_RETURN" },
	{ (uint32_t)PHX_STOP, "PHX_STOP" },
	{ (uint32_t)PHX_ABORT, "PHX_ABORT" },
	{ (uint32_t)PHX_BUFFER_GET, "PHX_BUFFER_GET" },
	{ (uint32_t)PHX_BUFFER_RELEASE, "PHX_BUFFER_RELEASE" },
	{ (uint32_t)PHX_BUFFER_ABORT, "PHX_BUFFER_ABORT" },
	{ (uint32_t)PHX_EVENT_HANDLER, "PHX_EVENT_HANDLER" },
	{ (uint32_t)PHX_START_IMMEDIATELY, "PHX_START_IMMEDIATELY" },
	{ (uint32_t)PHX_EXPOSE, "PHX_EXPOSE" },
	{ (uint32_t)PHX_UNLOCK, "PHX_UNLOCK" },
	{ (uint32_t)PHX_AUTO_WHITE_BALANCE, "PHX_AUTO_WHITE_BALANCE" },
	{ (uint32_t)PHX_AUTO_RESTART, "PHX_AUTO_RESTART" },
	{ (uint32_t)PHX_USER_LOCK, "PHX_USER_LOCK" },
	{ (uint32_t)PHX_USER_UNLOCK, "PHX_USER_UNLOCK" },
	{ (uint32_t)PHX_BUFFER_OBJECT_GET, "PHX_BUFFER_OBJECT_GET" },
	{ 0, nullptr },
};

// These ids are searched apart from the channel parameters, so a number used in both sets still
// gets the right name.
const NAMEROW bufferparamnames[] = {
	{ PHX_BUFFER_VIRTUAL_ADDR, "PHX_BUFFER_VIRTUAL_ADDR" },
	{ PHX_BUFFER_CONTEXT, "PHX_BUFFER_CONTEXT" },
	{ PHX_BUFFER_TIMESTAMP_ADDR, "PHX_BUFFER_TIMESTAMP_ADDR" },
	{ 0, nullptr },
};

// The buffer is written just when no row matches. Two ids shown in one log line therefore need two
// buffers, or the second number would overwrite the first.
const char *lookup(const NAMEROW *table, uint32_t id, phxname &buffer)
{
	for (const NAMEROW *r = table; r->name; r++) {
		// The first match wins, so if two constants had the same value the earlier row would give
		// the name.
		if (r->id == id)
			return r->name;
	}
	// Eight padded digits after 0x make 10 characters and a terminator, which fits the 24 bytes of
	// phxname.
	snprintf(buffer.text, sizeof(buffer.text), "0x%08x", id);
	return buffer.text;
}

} // namespace

const char *etParam2text(uint32_t param, phxname &buffer)
{
	// The two low bits carry write options (1 and 2 in etOption2text). With them cleared, a
	// parameter combined with a cache flush still finds its row.
	return lookup(paramnames, param & ~3u, buffer);
}

const char *etAcq2text(uint32_t operation, phxname &buffer)
{
	return lookup(acqnames, operation, buffer);
}

const char *etBufferParam2text(uint32_t param, phxname &buffer)
{
	return lookup(bufferparamnames, param, buffer);
}

// The text begins with a bar because the log prints it straight after the parameter name; no
// options give an empty text, so the name stands alone.
const char *etOption2text(uint32_t options, phxname &buffer)
{
	switch (options) {
	case 0:
		return "";
	case 1:
		return "|PHX_CACHE_FLUSH";
	case 2:
		return "|PHX_FORCE_REWRITE";
	case 3:
		return "|PHX_CACHE_FLUSH|PHX_FORCE_REWRITE";
	default:
		// Values from 4 up have bits outside the two known options, so the whole number is shown
		// and not a partial list of names.
		snprintf(buffer.text, sizeof(buffer.text), "0x%08x", options);
		return buffer.text;
	}
}
