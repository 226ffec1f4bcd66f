// Firmware programming of a board: which design the flash holds and which
// the library offers, the programming thread, and the two progress forms
// the caller waits with. Programming cannot be interrupted: a board whose
// programming still runs is not started again, and the thread is joined
// only after it has ended.
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "MyPhoenix.h"
#include "cboundary.h"
#include "phxlib.h"

namespace {

bool is_active(int status)
{
	return status == threadstatus_created || status == threadstatus_running || status == threadstatus_aborting;
}

// Prints a mark for every step that `elapsed` has reached since `marks`:
// '|' at each tenth, '*' between.
void print_marks(uint32_t elapsed, uint32_t step, long &marks)
{
	bool printed = false;
	while ((long)(elapsed / step) > marks) {
		marks++;
		putchar(marks % 10 == 0 ? '|' : '*');
		printed = true;
	}
	if (printed)
		fflush(stdout);
}

} // namespace

bool PHX::is_firmware_updating() const
{
	return is_active(firmupd.status.load());
}

void PHX::do_update_board()
{
	uint32_t revsw = 0;
	if (phxlib::ParameterGet(hCamera, PHX_REV_SW, &revsw) != PHX_OK)
		revsw = 0;
	etStat r;
	if (revsw > 0x070105) {
		r = phxlib::Action(hCamera, PHX_FIRMWARE_PROG, firmupd.dwDesignNum + 1, nullptr);
	} else {
		uint32_t design = firmupd.dwDesignNum + 1;
		phxlib::ParameterSet(hCamera, PHX_FW_DESIGN_LIB, &design);
		r = phxlib::ParameterSet(hCamera, PHX_REV_FLASH, nullptr);
	}
	if (r == PHX_OK) {
		bPartialUpdate = false;
		bSuccessUpdate = true;
	} else if (r == PHX_WARNING_FW_PARTIALLY_UPDATED) {
		bPartialUpdate = true;
		bSuccessUpdate = true;
	} else {
		bPartialUpdate = false;
		bSuccessUpdate = false;
	}
}

void PHX::update_board(long design)
{
	firmupd.status = threadstatus_created;
	firmupd.dwDesignNum = (uint32_t)design;
	firmupd.dwTickStart = GetTickCount();
	firmupd.dwTickGoal = firmupd.dwTickStart + 60000;
	firmupd.thread = std::thread([this] {
		firmupd.status = threadstatus_running;
		cboundary_run("board update", [this] { do_update_board(); });
		firmupd.status = threadstatus_done;
	});
}

void PHX::join_update()
{
	// Sleeping through the tool's clock lets a test's clock run on.
	while (is_firmware_updating())
		Sleep(100);
	if (firmupd.thread.joinable())
		firmupd.thread.join();
}

int MyPhoenix::find_current_firmware_in_lib() const
{
	const char *flash = m_phx.szBoardFwDesignFlash;
	if (!flash || !*flash)
		return -1;
	for (uint32_t i = 0; i < m_phx.dwDesignCnt && i < 8; i++) {
		if (m_phx.szBoardFwDesignLib[i] && strcasecmp(m_phx.szBoardFwDesignLib[i], flash) == 0)
			return (int)i;
	}
	return -1;
}

bool MyPhoenix::is_firmware_update_required() const
{
	return m_phx.szBoardHwrev[0] && m_phx.szLibFwrev[0] && strcmp(m_phx.szBoardHwrev, m_phx.szLibFwrev) != 0;
}

bool MyPhoenix::is_firmware_updateable() const
{
	return find_current_firmware_in_lib() >= 0;
}

int MyPhoenix::max_numberof_connectors() const
{
	static const struct {
		const char *prefix;
		int connectors;
	} rows[] = {
		{ "2xCLM:", 1 }, { "2xCLD:", 2 }, { "1xCLD:", 2 }, { "4xCXP", 4 }, { "2xCXP", 2 }, { nullptr, 0 },
	};
	const char *flash = m_phx.szBoardFwDesignFlash;
	for (int i = 0; flash && rows[i].prefix; i++) {
		if (strncmp(flash, rows[i].prefix, strlen(rows[i].prefix)) == 0)
			return rows[i].connectors;
	}
	return 1;
}

long MyPhoenix::choose_design(long design) const
{
	if (design >= 0)
		return design;
	if (find_current_firmware_in_lib() < 0)
		return -1;
	// The last of the library designs named as the flash design.
	for (long i = (long)(m_phx.dwDesignCnt < 8 ? m_phx.dwDesignCnt : 8) - 1; i >= 0; i--) {
		if (m_phx.szBoardFwDesignLib[i] && strcasecmp(m_phx.szBoardFwDesignLib[i], m_phx.szBoardFwDesignFlash) == 0)
			return i;
	}
	return -1;
}

bool MyPhoenix::start_update(long design)
{
	if (m_phx.is_firmware_updating())
		return false;
	if (m_phx.firmupd.thread.joinable())
		m_phx.firmupd.thread.join();
	m_phx.update_board(design);
	return true;
}

bool MyPhoenix::update_board(long design)
{
	const long chosen = choose_design(design);
	if (chosen < 0 || !start_update(chosen))
		return false;
	printf(".         .         .         .         .         .         1 minute.\n");
	long marks = -1;
	for (;;) {
		const uint32_t elapsed = GetTickCount() - m_phx.firmupd.dwTickStart;
		print_marks(elapsed, 100, marks);
		Sleep(200);
		if (!m_phx.is_firmware_updating())
			return m_phx.bSuccessUpdate.load();
		if (elapsed > 80000)
			return false;
	}
}

bool MyPhoenix::update_board(int design, int wait)
{
	const long chosen = choose_design(design);
	if (chosen < 0 || !start_update(chosen))
		return false;
	printf(".         .         .         .         .         100%%\n");
	const uint32_t step = wait / 50 > 0 ? (uint32_t)(wait / 50) : 1;
	const int pause = (int)(step / 2 + 10);
	long marks = -1;
	for (;;) {
		const uint32_t elapsed = GetTickCount() - m_phx.firmupd.dwTickStart;
		print_marks(elapsed, step, marks);
		Sleep(pause);
		if (elapsed > (uint32_t)(wait > 0 ? wait : 0))
			break;
	}
	// True only when programming ended within the wait and the library
	// reported it done.
	return !m_phx.is_firmware_updating() && m_phx.bSuccessUpdate.load();
}

bool MyPhoenix::is_updating() const
{
	return m_phx.is_firmware_updating();
}

bool MyPhoenix::is_success_update() const
{
	return m_phx.bSuccessUpdate.load();
}

bool MyPhoenix::is_partial_update() const
{
	return m_phx.bPartialUpdate.load();
}

int MyPhoenix::get_firmupd_progress_goal() const
{
	return (int)(m_phx.firmupd.dwTickGoal - m_phx.firmupd.dwTickStart);
}

int MyPhoenix::get_firmupd_progress_now() const
{
	return (int)(GetTickCount() - m_phx.firmupd.dwTickStart);
}
