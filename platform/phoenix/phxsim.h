/* The in-process control interface of the Phoenix stand-in's simulated
 * board set. A test process links libphxapi.so (the Phoenix grabber module
 * then finds the same library already loaded) and drives the simulation
 * through these calls: it loads a board set description, scripts faults,
 * reads back what the module wrote and the calls it made, and paces frames.
 *
 * Board set description: a text file of "key value" lines ("#" starts a
 * comment; the value is the rest of the line, in which %XX stands for the
 * byte XX, so "%0A" is a line feed). When no set is loaded, PHX_Open loads
 * the file named by PHX_CONFIG_FILE. "board N" (1 to 7) starts a board,
 * "channel N" (1 to 8) one of its channels; a board offers the channels
 * given for it. The firmware keys of a board are in phxsim_board.h.
 *
 *   board keys:   info (PHX_BOARD_INFO), properties (PHX_BOARD_PROPERTIES),
 *                 design (PHX_STR_DESIGN_FLASH), revhw, revsw, revfwlib,
 *                 pcie (PHX_PCIE_INFO)
 *   channel keys: port                  PHX_COMMS_PORT_NAME (default none)
 *                 open.status S         PHX_Open answers S
 *                 clinfo V              PHX_CL_INFO / PHX_CXP_INFO
 *                 cxp.bitrate V, cxp.discovery 1|2|4, cxp.crc N (CRC
 *                 errors counted on every link)
 *                 camera.model TEXT     the serial camera answers "?CAI T"
 *                 serial.cmd.I / serial.ans.I (I 0..63), serial.unknown,
 *                 serial.busy.count, serial.busy.ms, serial.silent.baud:
 *                 as the simulated grabber module's serial camera
 *                 serial.pieces N       replies arrive in pieces of N bytes
 *                 cxp.vendor, cxp.model, cxp.manufacture, cxp.version,
 *                 cxp.serial, cxp.userid   bootstrap texts
 *                 cxp.standard V        bootstrap Standard (0xC0A79AE5)
 *                 cxp.controlpacket N, cxp.streampacket N
 *                 cxp.connection V, cxp.connectiondefault V
 *                 cxp.acqstart A, cxp.acqstop A   (0x6000, 0x6004)
 *                 cxp.resetreads N      ConnectionReset reads that fail
 *                                       after a reset (default 2)
 *                 cxp.iidc2 FILE        IIDC2 camera description, relative
 *                                       to the board set file's folder
 *                 cxp.iidc2address A    (0x10000000 with a camera, else 0)
 *                 ssw.words, ssw.state, ssw.unlock, ssw.originalmodel,
 *                 ssw.originalmodel.fill   the camera's setting words as
 *                                       the simulated grabber module's
 *                                       (state file relative to the board
 *                                       set file's folder), at 0xEE000000
 *                                       and 0xE2002010 as a FireBird board
 *                                       maps them
 *                 frame.period MS       between frames (default 5; 0 as
 *                                       fast as possible; -1 only frames
 *                                       asked for with phxsim_emit)
 *                 frame.trigger 1       the camera exposes on the board's
 *                                       exposure pulse (default: it runs
 *                                       free, whatever the board drives)
 *                 stamp.start, stamp.frame, stamp.line   ns of the line
 *                                       stamps (1e9, 1e7, 1e4)
 *
 * Frames: after PHX_START the channel's event thread fills the user buffers
 * round-robin from PHX_ACQ_BUFFER_START with phxsim_pattern bytes of the
 * frame number (from 0 at each start), PHX_BUF_DST_XLENGTH bytes by
 * PHX_BUF_DST_YLENGTH rows, and calls back with PHX_INTRPT_FRAME_START,
 * then with PHX_INTRPT_FRAME_END and PHX_INTRPT_BUFFER_READY together in one
 * call (as far as PHX_INTRPT_SET enables them). It stops after
 * PHX_ACQ_NUM_IMAGES frames unless PHX_ACQ_CONTINUOUS is on, never refills
 * a buffer that was not released while PHX_ACQ_BLOCKING is on, and for a
 * camera exposing on the pulse with PHX_EXPTRIG_SRC at PHX_EXPTRIG_SWTRIG
 * makes one frame per PHX_EXPOSE. Each buffer carries one 64-bit stamp in
 * ns per destination line.
 *
 * Camera control lines: PHX_IO_CCIO takes the mode in bits 24-27 and the
 * line number (0 counts as line 1) in its low byte; a read names the line in
 * the value passed in and answers the mode alone (mode << 24). Modes: 1 low,
 * 2 high, 4 the exposure pulse, 8 the pulse inverted. */
#pragma once

#include <stdint.h>

#include "phxapi.h"
#include "portablelnx.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Board set. 1, or 0 with the reason (file and line) in phxsim_get_error.
 * `folder` is where relative camera descriptions are looked for. */
ZELO_EXPORT int phxsim_load(const char *path);
ZELO_EXPORT int phxsim_load_text(const char *text, const char *folder);
ZELO_EXPORT int phxsim_get_error(char *buffer, int size);
/* Number of boards described. */
ZELO_EXPORT int phxsim_board_count(void);

/* Faults of one channel (board 1 to 7, position 1 to 8). `count` is how
 * often the fault strikes (-1 always). */
enum {
	PHXSIM_FAULT_OPEN = 1,		/* PHX_Open answers `code` */
	PHXSIM_FAULT_BUSY,		/* PHX_STATUS reads busy `count` times, and
					   parameter writes answer 22 meanwhile */
	PHXSIM_FAULT_SET,		/* writes of parameter `what` answer `code` */
	PHXSIM_FAULT_GET,		/* reads of parameter `what` answer `code` */
	PHXSIM_FAULT_CONTROL_READ,	/* control reads touching `what` answer `code` */
	PHXSIM_FAULT_CONTROL_WRITE,	/* control writes touching `what` answer `code` */
	PHXSIM_FAULT_SHORT,		/* control transfers touching `what` move
					   `code` bytes less */
	PHXSIM_FAULT_DROP_FRAMEEND,	/* frame `what` (from 0) raises no FRAME_END */
	PHXSIM_FAULT_FIFO_OVERFLOW,	/* raised before frame `what` */
	PHXSIM_FAULT_TIMEOUT,		/* raised before frame `what` */
	PHXSIM_FAULT_CXP_ERROR,		/* raised before frame `what` */
	PHXSIM_FAULT_ACQUIRE,		/* PHX_Acquire operation `what` answers `code` */
	PHXSIM_FAULT_STUCK,		/* after PHX_ABORT or PHX_STOP, PHX_STATUS
					   reads busy `count` times */
	PHXSIM_FAULT_SERIAL_SILENT,	/* the camera does not answer */
	PHXSIM_FAULT_FRAME_AT_RELEASE,	/* buffer release `what` of a run (from 0
					   at each PHX_START) makes one more frame
					   and answers once it was delivered: a
					   frame that arrives while its caller is
					   between two buffer calls */
};
ZELO_EXPORT int phxsim_fault(int board, int position, int kind, uint32_t what, int32_t code, int count);
ZELO_EXPORT void phxsim_clear_faults(void);

/* The calls the library served, oldest first (the last 65536). */
typedef struct {
	char function[24];	/* "ParameterSet", "Acquire", "ControlWrite", ... */
	int32_t board;		/* 0 while the handle is not open */
	int32_t position;
	uint32_t what;		/* parameter id with its options, operation, address;
				   the time-out (ms) of "CommsTransmit" and
				   "CommsReceive" */
	uint32_t value;		/* value written or read, count, first data word */
	int32_t status;
	char detail[256];	/* texts, file names, pointer lists */
} phxsim_call;
ZELO_EXPORT int phxsim_call_count(void);
ZELO_EXPORT int phxsim_get_call(int index, phxsim_call *call);
ZELO_EXPORT void phxsim_clear_calls(void);
/* 0 stops recording calls (benchmarks), 1 records again (the default;
 * phxsim_reset switches it on). */
ZELO_EXPORT void phxsim_set_recording(int on);
/* Handles created and not destroyed. */
ZELO_EXPORT int phxsim_handle_count(void);

/* Channel state. */
ZELO_EXPORT int phxsim_get_param(int board, int position, etParam param, uint32_t *value);
ZELO_EXPORT int phxsim_set_param(int board, int position, etParam param, uint32_t value);
/* Words of the CoaXPress device space as values (bootstrap and the
 * acquisition registers; the IIDC2 camera at its address). */
ZELO_EXPORT int phxsim_peek(int board, int position, uint32_t address, uint32_t *value);
ZELO_EXPORT int phxsim_poke(int board, int position, uint32_t address, uint32_t value);
/* Writes seen by the acquisition start and stop registers. */
ZELO_EXPORT int phxsim_acquisition_writes(int board, int position, int stop);
/* State of camera control line 1..4 (0 never driven), and exposure pulses
 * that reached a line driven by the pulse. */
ZELO_EXPORT int phxsim_ccline(int board, int position, int line);
ZELO_EXPORT int phxsim_pulses(int board, int position);
/* Serial bytes the channel transmitted. */
ZELO_EXPORT int phxsim_serial_transmitted(int board, int position, char *buffer, int size);
/* Queues bytes the channel's camera sends, as one piece. */
ZELO_EXPORT int phxsim_serial_push(int board, int position, const char *data, int len);

/* Frames. */
ZELO_EXPORT int phxsim_frames(int board, int position);
/* Asks for `count` frames (frame.period -1) and waits until they were
 * delivered, at most `timeout_ms`; 1 when they were. */
ZELO_EXPORT int phxsim_emit(int board, int position, int count, int timeout_ms);
/* Raises `events` on the event thread as one callback and waits until it
 * returned, at most `timeout_ms`. */
ZELO_EXPORT int phxsim_raise(int board, int position, uint32_t events, int timeout_ms);
/* The pattern byte `offset` of frame `frame` (the test frame pattern). */
ZELO_EXPORT uint8_t phxsim_pattern(int frame, int64_t offset);

#ifdef __cplusplus
}
#endif

#include "phxsim_board.h"
