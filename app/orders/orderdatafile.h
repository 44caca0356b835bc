#pragma once
// "order.dat", the order header that travels with the pictures to the
// service: the customer's billing, shipping and payment data, the shipping
// method and cost, and one detail entry per picture and print size. Lines end
// with CR LF; the service reads the keys in this order. Password and card
// number go in clear text: the file is the user's alone (0600) in a folder
// that is the user's alone (0700).
#include "orderlistfile.h"

#include <ctime>
#include <string>
#include <vector>

class GQXQuelvarConfig;

// The file's text for these records (in list order), the settings, the local
// date and the program's version text ("major.minor"). Control characters
// are dropped from the values, so a value can never add a line of its own.
std::string MakeOrderData(const GQXQuelvarConfig& config, const std::vector<OrderListRecord>& records,
                          const std::tm& date, const std::string& version);
