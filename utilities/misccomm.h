// Serial line mode (baud, parity, data bits, stop bits) and its text form.
#pragma once

struct MISCCOMMPARAM
{
	int baudrate;
	char databits;
	char parity;    // 0 none, 1 odd, 2 even
	char stopbits;  // 0 one, 1 one and a half, 2 two

	int parse_commmode(const char *text);
	void _setup(int fields, int baud, char parity, int databits, double stopbits);
	int _get_commmode(int &baud, char &parity, int &databits, double &stopbits) const;
	int get_commmode_str(char *buf, int size) const;
};
