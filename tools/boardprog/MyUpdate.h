// The firmware designs a board model may be updated with, over a board's
// MyPhoenix: MyUpdate is the interface, update_ASLBoard its implementation
// for the Active Silicon boards (the model table is in
// update_ASLBoard_designs.cpp).
#pragma once

#include "MyPhoenix.h"

class MyUpdate
{
public:
	virtual ~MyUpdate() {}
	virtual bool setup_fwdesign() = 0;
	virtual long get_numberof_updatable_design() = 0;
	virtual const char *get_fwdesign(long n) = 0;
	virtual bool update_board(long n) = 0;
	virtual const char *get_boardmodel() = 0;
	virtual const char *get_boardver() = 0;
	virtual const char *get_libraryver() = 0;
	virtual const char *get_boarddesign() = 0;
	virtual bool is_updating() = 0;
	virtual bool is_success_update() = 0;
	virtual bool is_partial_update() = 0;
	virtual int get_progress_goal() = 0;
	virtual int get_progress_now() = 0;

	// Null for a null board; the caller runs setup_fwdesign first.
	static MyUpdate *new_update(MyPhoenix *phx);
};

// How a board model picks its designs from the library's.
enum fwdesign_pick {
	fwdesign_pick_only_or_standard,
	fwdesign_pick_every,
	fwdesign_pick_first_holding,
	fwdesign_pick_index0,
};

struct FWDESIGNROW {
	const char *model;
	fwdesign_pick pick;
	const char *holding;
};

extern const FWDESIGNROW fwdesigntable[];

class update_ASLBoard : public MyUpdate
{
public:
	explicit update_ASLBoard(MyPhoenix *phx);

	bool setup_fwdesign() override;
	long get_numberof_updatable_design() override;
	const char *get_fwdesign(long n) override;
	bool update_board(long n) override;
	const char *get_boardmodel() override;
	const char *get_boardver() override;
	const char *get_libraryver() override;
	const char *get_boarddesign() override;
	bool is_updating() override;
	bool is_success_update() override;
	bool is_partial_update() override;
	int get_progress_goal() override;
	int get_progress_now() override;

private:
	void add(const char *design, int index);

	MyPhoenix *m_phx;
	long m_DesignCnt;
	struct {
		const char *design;
		int32_t PhxDesignNum;
	} FwDesign[8];
};
