#pragma once

// The library's free status functions: each opens its own connection to the driver, does its
// one or two commands and closes it again. -1 always means that no device answered.
enum Status_Samplerate : int { Status_Samplerate_44100 = 0, Status_Samplerate_48000 = 1, Status_Samplerate_96000 = 2 };

// Buffer size per period: 45, 48, 64, 88, 96, 128, 144, 160, 192, 224, 256, 288, 320, 384, 448, 512.
enum Status_Latency : int { Status_Latency_45 = 0, Status_Latency_128 = 5, Status_Latency_512 = 15 };

// v = 0..8 stands for v + 2 output requests kept in flight.
enum Status_Internal_IrpNumber : int { Status_Internal_IrpNumber_2 = 0, Status_Internal_IrpNumber_10 = 8 };

// Not to be called on two threads at once: the functions share one connection pointer.
int GetSamplerate (Status_Samplerate* rate);
int SetSamplerate (Status_Samplerate rate);
int GetLatencySamples (Status_Latency* latency);
int SetLatencySamples (Status_Latency latency);
int GetInternalIrpNumber (Status_Internal_IrpNumber* count);
int SetInternalIrpNumber (Status_Internal_IrpNumber count);
int GetDrvVersion (unsigned long* major, unsigned long* minor);
