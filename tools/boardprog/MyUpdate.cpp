// update_ASLBoard: the designs of the board's model table row, picked from
// the library's, and the board object's answers forwarded.
#include "MyUpdate.h"

#include <string.h>

// The caller owns the returned object; without a board there is none.
MyUpdate *MyUpdate::new_update(MyPhoenix *phx)
{
	return phx ? new update_ASLBoard(phx) : nullptr;
}

update_ASLBoard::update_ASLBoard(MyPhoenix *phx) : m_phx(phx), m_DesignCnt(0), FwDesign{}
{
}

// Entries beyond the eighth are dropped silently. `index` is the library's position, which may
// differ from the place in this list.
void update_ASLBoard::add(const char *design, int index)
{
	if (m_DesignCnt >= 8)
		return;
	FwDesign[m_DesignCnt].design = design;
	FwDesign[m_DesignCnt].PhxDesignNum = index;
	m_DesignCnt++;
}

// False means no board or no table row for its model. True can still leave the list empty, when no
// design name holds the row's text.
bool update_ASLBoard::setup_fwdesign()
{
	// Starting from zero lets this be called again without doubling entries.
	m_DesignCnt = 0;
	if (!m_phx)
		return false;
	const char *model = m_phx->boardmodel();
	const FWDESIGNROW *row = nullptr;
	for (const FWDESIGNROW *r = fwdesigntable; r->model; r++) {
		if (strcmp(model, r->model) == 0) {
			row = r;
			break;
		}
	}
	if (!row)
		return false;
	const int count = m_phx->get_numberof_fwdesign() < 8 ? m_phx->get_numberof_fwdesign() : 8;
	switch (row->pick) {
	case fwdesign_pick_only_or_standard:
		// A single design is taken whatever its name.
		if (count == 1) {
			add(m_phx->get_fwdesign(0), 0);
			break;
		}
		for (int i = 0; i < count; i++) {
			const char *d = m_phx->get_fwdesign(i);
			if (d && strstr(d, row->holding)) {
				add(d, i);
				break;
			}
		}
		break;
	case fwdesign_pick_every:
		for (int i = 0; i < count; i++)
			add(m_phx->get_fwdesign(i), i);
		break;
	case fwdesign_pick_first_holding:
		for (int i = 0; i < count; i++) {
			const char *d = m_phx->get_fwdesign(i);
			if (d && strstr(d, row->holding)) {
				add(d, i);
				break;
			}
		}
		break;
	case fwdesign_pick_index0:
		// The entry has no name, so get_fwdesign(0) gives null although update_board(0) works; go
		// by the count, not the name.
		add(nullptr, 0);
		break;
	}
	return true;
}

long update_ASLBoard::get_numberof_updatable_design()
{
	return m_DesignCnt;
}

const char *update_ASLBoard::get_fwdesign(long n)
{
	return n >= 0 && n < m_DesignCnt ? FwDesign[n].design : nullptr;
}

bool update_ASLBoard::update_board(long n)
{
	if (n < 0 || n >= m_DesignCnt || !m_phx)
		return false;
	// Translates list position to library index: if only library design 2 was picked, n = 0
	// programs 2. This call blocks while it prints its progress.
	return m_phx->update_board((long)FwDesign[n].PhxDesignNum);
}

const char *update_ASLBoard::get_boardmodel()
{
	return m_phx->boardmodel();
}

const char *update_ASLBoard::get_boardver()
{
	return m_phx->boardhwrev();
}

const char *update_ASLBoard::get_libraryver()
{
	return m_phx->libfwrev();
}

const char *update_ASLBoard::get_boarddesign()
{
	return m_phx->boarddesign();
}

bool update_ASLBoard::is_updating()
{
	return m_phx->is_updating();
}

// Starting a programming does not reset this flag, so read it only once is_updating has turned
// false.
bool update_ASLBoard::is_success_update()
{
	return m_phx->is_success_update();
}

bool update_ASLBoard::is_partial_update()
{
	return m_phx->is_partial_update();
}

int update_ASLBoard::get_progress_goal()
{
	return m_phx->get_firmupd_progress_goal();
}

// Counts from the start and keeps growing after programming ends, so it can pass the goal.
int update_ASLBoard::get_progress_now()
{
	return m_phx->get_firmupd_progress_now();
}
