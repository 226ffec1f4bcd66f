// The libusb call tap: code linked into a test executable calls these
// definitions instead of the library's; each call is recorded and passed on
// to the real libusb 0.1. Shows what the simulator cannot see: the size and
// time-out a caller asked for.
#pragma once

#include <string>
#include <vector>

struct usbtap_call
{
	std::string fn;	// "usb_bulk_read", "usb_bulk_write", "usb_control_msg"
	int ep;		// endpoint, or the request type of a control transfer
	int size;
	int timeout;
	int result;
};

std::vector<usbtap_call> usbtap_calls(const char *fn = nullptr);
void usbtap_clear();
