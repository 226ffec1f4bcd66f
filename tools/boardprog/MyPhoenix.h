// boardprog's access to the Phoenix and FireBird boards: one PHX record per
// opened channel (at most 7 boards by 8 channels), the MyPhoenix handle on
// a record with the static enumeration, the board texts, the firmware
// designs, the programming thread with its progress and the camera query
// thread. The thread status words, the outcome flags and the camera text
// pointers are shared with the polling caller and are atomic.
#pragma once

#include <stdint.h>

#include <atomic>
#include <thread>

#include "phxapi.h"

class MyPhoenix;

// Process clock ticks, 100 a second; every deadline of the tool is in them.
uint32_t GetTickCount();
void Sleep(int ms);

enum threadstatus {
	threadstatus_none = 0,
	threadstatus_created = 1,
	threadstatus_running = 2,
	threadstatus_aborting = 3,
	threadstatus_aborted = 4,
	threadstatus_done = 5,
};

enum {
	connect_status_disconnect = 0,
	connect_status_connect = 1,
	connect_status_unknown = -1,
};

struct PHX {
	tHandle hCamera;
	MyPhoenix *myphx;
	int32_t iBoard;
	int32_t iChannel;
	uint32_t dwRevSw;
	uint32_t dwHwMajor;
	uint32_t dwHwMinor;
	uint32_t dwHwSubMinor;
	char bus_speed[32];
	char szBoardModel[32];
	char szBoardName[32];
	char szCameraInterface[32];
	char szBoardPortname[32];
	char szBoardHwrev[16];
	char szBoardSwrev[16];
	char szFlashFwrev[16];
	char szLibFwrev[16];
	// Owned by the library, valid while the handle is open.
	const char *szBoardFwDesignFlash;
	const char *szBoardFwDesignLib[8];
	uint32_t dwDesignCnt;
	std::atomic<bool> bSuccessUpdate;
	std::atomic<bool> bPartialUpdate;
	int connect_status;
	bool bCameraLink;
	bool bCoax;
	bool bPhoenix;
	struct {
		char szModel[32];
		std::atomic<const char *> pModel;
		char szSerialNo[32];
		std::atomic<const char *> pSerialNo;
		char szVerinfo[32];
		std::atomic<const char *> pVerinfo;
		char szCoolerType[16];
		char szCoolerSw[16];
	} camera;
	struct {
		std::thread thread;
		std::atomic<int> status;
	} querycamera;
	struct {
		std::thread thread;
		std::atomic<int> status;
		uint32_t dwDesignNum;
		uint32_t dwTickStart;
		uint32_t dwTickGoal;
	} firmupd;

	// An empty record (no handle, no threads).
	void clear();
	void clear_camera();

	void init_info(tHandle handle, int board, int channel);
	void init_board_info(const char *text);
	void init_bus_speed(const char *text);
	// The value of `keyword` at a line start of `text` up to `delimiter`,
	// cut to `size`; empty when missing.
	static void copy_keyword(const char *text, const char *keyword, char *field, size_t size, char delimiter);

	// Programming (MyPhoenix_update.cpp).
	void update_board(long design);
	void do_update_board();
	bool is_firmware_updating() const;
	// Waits until a running programming has ended and joins its thread.
	void join_update();

	// Camera query (MyPhoenix_query.cpp).
	bool is_continue_sendrecv() const;
	bool do_query_camera();
	bool phx_sendrecv(const char *text, char *buffer, size_t size, uint32_t timeout);
	bool query_camera_tavo(uint32_t speed, uint32_t timeout);
	bool query_sensor_cooling(uint32_t timeout);
	bool query_camera_coax();
	void join_query();
};

class MyPhoenix
{
public:
	explicit MyPhoenix(PHX &record);
	~MyPhoenix();

	MyPhoenix(const MyPhoenix &) = delete;
	MyPhoenix &operator=(const MyPhoenix &) = delete;

	// Opens every channel of every board; the number of records.
	static int initialize();
	// Ends the threads, deletes the objects, closes the handles.
	static void terminate();
	static MyPhoenix *from_index(int board, int channel);
	static bool get_driver_info(char *text, size_t size);
	// Waits for every programming to end and joins every worker (before the
	// process ends).
	static void join_threads();
	// The number of boards whose programming still runs.
	static int updates_running();

	int boardindex() const;
	int channelindex() const;
	const char *boardname() const;
	const char *boardmodel() const;
	const char *camerainterface() const;
	const char *boardhwrev() const;
	const char *boardswrev() const;
	const char *flashfwrev() const;
	const char *libfwrev() const;
	const char *boarddesign() const;
	const char *pcbusinfo() const;
	bool is_camera_cameralink() const;
	bool is_camera_coaxpress() const;
	int max_numberof_connectors() const;
	int update_connect_status(bool &changed);

	const char *cameramodel() const;
	const char *cameraserialno() const;
	const char *cameraverinfo() const;
	const char *sensorcoolertype() const;
	const char *sensorcoolersw() const;
	void start_query_cameramodel();
	void abort_query_cameramodel();
	// A query was started and has not ended yet (what a polling caller
	// waits on before it reads the camera texts).
	bool is_querying_cameramodel() const;

	int get_numberof_fwdesign() const;
	const char *get_fwdesign(int index) const;
	bool update_board(long design);
	bool update_board(int design, int wait);
	bool is_firmware_updateable() const;
	bool is_firmware_update_required() const;
	bool is_updating() const;
	bool is_success_update() const;
	bool is_partial_update() const;
	int get_firmupd_progress_goal() const;
	int get_firmupd_progress_now() const;

	int find_current_firmware_in_lib() const;

private:
	// The design index to program for `design` (-1: the design now in
	// flash), or -1 when there is none.
	long choose_design(long design) const;
	// Starts the programming thread; false while one still runs.
	bool start_update(long design);

	PHX &m_phx;
};
