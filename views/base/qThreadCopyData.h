/*
 * Data copy thread of a grabber-backed view: each signal copies the
 * auxiliary data blocks the grabber has filled into the device's targets.
 */
#pragma once

#include "qThread.h"

class viewgrab;

class qThreadCopyData : public qThread
{
public:
	explicit qThreadCopyData(viewgrab *owner);
	~qThreadCopyData() override;

	void append_copydata() { signal(0); }

protected:
	void on_create() override;
	int on_signal(int i) override;

private:
	viewgrab *m_owner;
};
