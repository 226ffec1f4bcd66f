// A serial port over the Camera Link serial channel of a Phoenix frame
// grabber, reached through the Phoenix library loaded at run time.
#pragma once

#include "misccomm.h"
#include "portbase3.h"

class PHXAPI;

class portphx : public portbase3
{
public:
	portphx(PHXAPI *api, void *handle);
	~portphx() override;

	const char *get_name() override;
	// Parses "%d,%c,%d,%lf" into the line mode and applies its speed.
	int setup(const char *mode);
	int setupA(const char *mode) override;
	int close() override;
	int send(const char *data, int len) override;
	int recv(char *buffer, int len) override;
	int wait_recv() override;
	int cancel_recv() override;

	const MISCCOMMPARAM &get_commparam() const { return m_param; }

private:
	PHXAPI *m_api;
	void *m_handle;
	void *m_mutex;
	MISCCOMMPARAM m_param;
};

// Loads the camera configuration of board `board` (0-based), channel 1.
// Null when loading fails; `flags` is 1 when the board reports LVDS.
portphx *new_portphx(int board, const char *configfile, int &flags, PHXAPI *api = nullptr);
