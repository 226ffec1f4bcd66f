// The record table of the opened channels and its enumeration; the board
// facts a MyPhoenix answers from its record; the tool's clock.
#include "MyPhoenix.h"

#include <stdio.h>
#include <string.h>

#include "boardprog_os.h"
#include "phxlib.h"

namespace {

// 7 boards times 8 channels, so each pair the scan can open has a record. If either limit grows,
// this must grow with it or the scan ends early.
constexpr int MAXRECORDS = 56;
constexpr int MAXBOARDS = 7;
constexpr int MAXCHANNELS = 8;

// Only the first g_count records are live. Each MyPhoenix keeps a reference to its record, so
// records must not be moved or compacted.
PHX g_phx[MAXRECORDS];
int g_count = 0;

// Indexed by the scan's zero-based board number; the order must stay, as must that of the channel
// table below.
const uint32_t boardnumbers[MAXBOARDS] = { PHX_BOARD_NUMBER_1, PHX_BOARD_NUMBER_2, PHX_BOARD_NUMBER_3,
					   PHX_BOARD_NUMBER_4, PHX_BOARD_NUMBER_5, PHX_BOARD_NUMBER_6,
					   PHX_BOARD_NUMBER_7 };
const uint32_t channelnumbers[MAXCHANNELS] = { PHX_CHANNEL_NUMBER_1, PHX_CHANNEL_NUMBER_2, PHX_CHANNEL_NUMBER_3,
					       PHX_CHANNEL_NUMBER_4, PHX_CHANNEL_NUMBER_5, PHX_CHANNEL_NUMBER_6,
					       PHX_CHANNEL_NUMBER_7, PHX_CHANNEL_NUMBER_8 };

// ParameterSet takes its value by address; the by-value parameter lets callers pass constants.
void set_word(tHandle h, etParam param, uint32_t value)
{
	phxlib::ParameterSet(h, param, &value);
}

} // namespace

uint32_t GetTickCount()
{
	return boardprog_ticks();
}

void Sleep(int ms)
{
	boardprog_sleep(ms);
}

// Overwrites the handle and the myphx pointer without releasing them, so whatever the record owned
// must already be gone.
void PHX::clear()
{
	hCamera = nullptr;
	myphx = nullptr;
	iBoard = iChannel = 0;
	dwRevSw = dwHwMajor = dwHwMinor = dwHwSubMinor = 0;
	bus_speed[0] = szBoardModel[0] = szBoardName[0] = szCameraInterface[0] = szBoardPortname[0] = 0;
	szBoardHwrev[0] = szBoardSwrev[0] = szFlashFwrev[0] = szLibFwrev[0] = 0;
	szBoardFwDesignFlash = nullptr;
	for (const char *&d : szBoardFwDesignLib)
		d = nullptr;
	dwDesignCnt = 0;
	bSuccessUpdate = bPartialUpdate = false;
	connect_status = connect_status_unknown;
	bCameraLink = bCoax = bPhoenix = false;
	clear_camera();
	querycamera.status = threadstatus_none;
	firmupd.status = threadstatus_none;
	firmupd.dwDesignNum = firmupd.dwTickStart = firmupd.dwTickGoal = 0;
}

// A null pointer here is what cameramodel() and its siblings return while nothing is known of the
// camera.
void PHX::clear_camera()
{
	camera.pModel = camera.pSerialNo = camera.pVerinfo = nullptr;
	camera.szModel[0] = camera.szSerialNo[0] = camera.szVerinfo[0] = 0;
	camera.szCoolerType[0] = camera.szCoolerSw[0] = 0;
}

// Tries each board and channel and fills one record per channel that opens. The count restarts at
// 0 without freeing earlier records, so terminate() has to run before a second call.
int MyPhoenix::initialize()
{
	g_count = 0;
	for (int board = 0; board < MAXBOARDS; board++) {
		for (int channel = 0; channel < MAXCHANNELS; channel++) {
			if (g_count >= MAXRECORDS)
				return g_count;
			tHandle h = nullptr;
			// A failed Create ends the whole scan, not just this channel; the records found so far
			// stay usable.
			if (phxlib::Create(&h, nullptr) != PHX_OK || !h)
				return g_count;
			// Board and channel are chosen through parameters on the handle, so these must be set
			// before Open.
			set_word(h, PHX_BOARD_VARIANT, PHX_BOARD_DIGITAL);
			set_word(h, PHX_BOARD_NUMBER, boardnumbers[board]);
			set_word(h, PHX_CHANNEL_NUMBER, channelnumbers[channel]);
			set_word(h, PHX_CONFIG_MODE, PHX_CONFIG_NORMAL);
			if (phxlib::Open(h) != PHX_OK) {
				phxlib::Destroy(&h);
				// Without its first channel a board is not there.
				if (channel == 0)
					break;
				// A later channel that fails does not end the board: with channel index 1 missing,
				// 2 to 7 are still tried.
				continue;
			}
			PHX &r = g_phx[g_count];
			r.clear();
			r.init_info(h, board, channel);
			r.myphx = new MyPhoenix(r);
			// Counted last, so the loops over g_count meet only records that are filled and have
			// their object.
			g_count++;
		}
	}
	return g_count;
}

void MyPhoenix::terminate()
{
	for (int i = 0; i < g_count; i++) {
		PHX &r = g_phx[i];
		delete r.myphx;
		r.myphx = nullptr;
		// The destructor has already closed the handle and set it to null, so this acts only on a
		// record that had no MyPhoenix.
		if (r.hCamera) {
			phxlib::Close(&r.hCamera);
			phxlib::Destroy(&r.hCamera);
			r.hCamera = nullptr;
		}
	}
	g_count = 0;
}

// Waits for the threads but keeps records and handles. An update is waited out, whereas a camera
// query is told to abort before its join.
void MyPhoenix::join_threads()
{
	for (int i = 0; i < g_count; i++) {
		g_phx[i].join_update();
		if (g_phx[i].myphx)
			g_phx[i].myphx->abort_query_cameramodel();
		g_phx[i].join_query();
	}
}

int MyPhoenix::updates_running()
{
	int n = 0;
	for (int i = 0; i < g_count; i++) {
		if (g_phx[i].is_firmware_updating())
			n++;
	}
	return n;
}

// Searches by the stored numbers because channels that did not open leave no gap: if board 0 has
// one channel, board 1's first sits at position 1. Returns null when there is no such channel.
MyPhoenix *MyPhoenix::from_index(int board, int channel)
{
	for (int i = 0; i < g_count; i++) {
		if (g_phx[i].iBoard == board && g_phx[i].iChannel == channel)
			return g_phx[i].myphx;
	}
	return nullptr;
}

bool MyPhoenix::get_driver_info(char *, size_t)
{
	printf("Need to Implement!\n");
	return true;
}

MyPhoenix::MyPhoenix(PHX &record) : m_phx(record)
{
}

// Both threads must have ended before the handle is closed under them. Setting it to null keeps
// terminate() from closing it again.
MyPhoenix::~MyPhoenix()
{
	abort_query_cameramodel();
	m_phx.join_query();
	// Programming cannot be interrupted: it is waited for.
	m_phx.join_update();
	if (m_phx.hCamera) {
		phxlib::Close(&m_phx.hCamera);
		phxlib::Destroy(&m_phx.hCamera);
		m_phx.hCamera = nullptr;
	}
}

int MyPhoenix::boardindex() const
{
	return m_phx.iBoard;
}

int MyPhoenix::channelindex() const
{
	return m_phx.iChannel;
}

const char *MyPhoenix::boardname() const
{
	return m_phx.szBoardName;
}

const char *MyPhoenix::boardmodel() const
{
	return m_phx.szBoardModel;
}

const char *MyPhoenix::camerainterface() const
{
	return m_phx.szCameraInterface;
}

const char *MyPhoenix::boardhwrev() const
{
	return m_phx.szBoardHwrev;
}

const char *MyPhoenix::boardswrev() const
{
	return m_phx.szBoardSwrev;
}

const char *MyPhoenix::flashfwrev() const
{
	return m_phx.szFlashFwrev;
}

const char *MyPhoenix::libfwrev() const
{
	return m_phx.szLibFwrev;
}

// Null after clear(), unlike the name and revision getters, which then return an empty string.
const char *MyPhoenix::boarddesign() const
{
	return m_phx.szBoardFwDesignFlash;
}

const char *MyPhoenix::pcbusinfo() const
{
	return m_phx.bus_speed;
}

bool MyPhoenix::is_camera_cameralink() const
{
	return m_phx.bCameraLink;
}

bool MyPhoenix::is_camera_coaxpress() const
{
	return m_phx.bCoax;
}

const char *MyPhoenix::cameramodel() const
{
	return m_phx.camera.pModel.load();
}

const char *MyPhoenix::cameraserialno() const
{
	return m_phx.camera.pSerialNo.load();
}

const char *MyPhoenix::cameraverinfo() const
{
	return m_phx.camera.pVerinfo.load();
}

// Returns the record's own buffer, so an unknown type is an empty string and not null.
const char *MyPhoenix::sensorcoolertype() const
{
	return m_phx.camera.szCoolerType;
}

const char *MyPhoenix::sensorcoolersw() const
{
	return m_phx.camera.szCoolerSw;
}

int MyPhoenix::get_numberof_fwdesign() const
{
	return (int)m_phx.dwDesignCnt;
}

// Null both for an index outside 0 to 7 and for a slot without a design.
const char *MyPhoenix::get_fwdesign(int index) const
{
	return index >= 0 && index < 8 ? m_phx.szBoardFwDesignLib[index] : nullptr;
}
